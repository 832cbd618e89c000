#include "addresslist/ListFilePath.h"
#include "addresslist/ListText.h"
#include "platform/CodePage.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

class TestListText : public QObject
{
    Q_OBJECT
private slots:
    void loadAndSave_data();
    void loadAndSave();
    void randomListsComeBackAsRead_data();
    void randomListsComeBackAsRead();
    void path_data();
    void path();
};

void TestListText::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");       // as the list shows it
    QTest::addColumn<QByteArray>("written"); // saved again without edits

    const QByteArray utf8 = "UTF-8", gbk = "GBK";
    QTest::newRow("CR LF stays") << utf8 << QByteArray("a\r\nb") << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("trailing CR LF kept") << utf8 << QByteArray("a\r\nb\r\n") << "a\nb\n"
                                         << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF only") << utf8 << QByteArray("a\nb\n") << "a\nb\n"
                             << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR only") << utf8 << QByteArray("a\rb") << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("CR only, with chinese")
        << utf8 << QByteArray("\xE7\xBD\x91\rb\xE7\xBD\x91\rc") << QStringLiteral("网\nb网\nc")
        << QByteArray("\xE7\xBD\x91\r\nb\xE7\xBD\x91\r\nc");
    QTest::newRow("LF CR gives an empty line")
        << utf8 << QByteArray("a\n\rb") << "a\n\nb" << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF gives an empty line")
        << utf8 << QByteArray("a\r\r\nb") << "a\n\nb" << QByteArray("a\r\n\r\nb");
    QTest::newRow("NUL ends the text")
        << utf8 << QByteArray("a\r\nb\0c\r\nd", 9) << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("byte-order mark is text")
        << utf8 << QByteArray("\xEF\xBB\xBFhttp://a") << QStringLiteral("\uFEFFhttp://a")
        << QByteArray("\xEF\xBB\xBFhttp://a");
    QTest::newRow("empty file") << utf8 << QByteArray() << "" << QByteArray();
    const QByteArray longLine = "http://a/?" + QByteArray(5000, 'q');
    QTest::newRow("a line of thousands of characters")
        << utf8 << longLine << QString::fromLatin1(longLine) << longLine;
    QTest::newRow("gbk") << gbk << QByteArray("\xCD\xF8\xD6\xB7\r\nb") << QStringLiteral("网址\nb")
                         << QByteArray("\xCD\xF8\xD6\xB7\r\nb");
    QTest::newRow("utf-8 chinese") << utf8 << QByteArray("\xE7\xBD\x91\nb")
                                   << QStringLiteral("网\nb") << QByteArray("\xE7\xBD\x91\r\nb");
    QTest::newRow("gbk CR and LF after a lead byte are no line breaks")
        << gbk << QByteArray("a\x81\r\r\nb\xB0\n\r\nc")
        << QString::fromUtf16(u"a\xDC81\xDC0D\nb\xDCB0\xDC0A\nc")
        << QByteArray("a\x81\r\r\nb\xB0\n\r\nc");
    QTest::newRow("gbk pair the set rejects keeps its second byte")
        << gbk
        << QByteArray("a\xA1\x8B\r\nb\xA1\x8B\nc\xA1\x8B\rd\xA1"
                      "Ae")
        << QString::fromUtf16(u"a\xDCA1\xDC8B\nb\xDCA1\xDC8B\nc\xDCA1\xDC8B\nd\xDCA1"
                              u"Ae")
        << QByteArray("a\xA1\x8B\r\nb\xA1\x8B\r\nc\xA1\x8B\r\nd\xA1"
                      "Ae");
    QTest::newRow("gbk lead byte before CR LF comes back as it was")
        << gbk << QByteArray("a\xBF\r\nb\xBF\r\r\nc")
        << QString::fromUtf16(u"a\xDCBF\xDC0D\xDC00\nb\xDCBF\xDC0D\nc")
        << QByteArray("a\xBF\r\nb\xBF\r\r\nc");
    // Big5 has two codes for some characters; each is written as it was read.
    QTest::newRow("big5 second codes of a character are kept")
        << QByteArray("BIG5") << QByteArray("\xA2\xCC\xA4\x51\r\n\xF9\xFA")
        << QString::fromUtf16(u"\xDCA2\xDCCC\x5341\n\xDCF9\xDCFA")
        << QByteArray("\xA2\xCC\xA4\x51\r\n\xF9\xFA");
    QTest::newRow("characters the box breaks at are no line breaks")
        << utf8
        << QByteArray("a\xE2\x80\xA8"
                      "b\xE2\x80\xA9"
                      "c\xEF\xB7\x90"
                      "d\xEF\xB7\x91\r\ne")
        << QString::fromUtf16(u"a\xDCE2\xDC80\xDCA8"
                              u"b\xDCE2\xDC80\xDCA9"
                              u"c\xDCEF\xDCB7\xDC90"
                              u"d\xDCEF\xDCB7\xDC91\ne")
        << QByteArray("a\xE2\x80\xA8"
                      "b\xE2\x80\xA9"
                      "c\xEF\xB7\x90"
                      "d\xEF\xB7\x91\r\ne");
    QTest::newRow("gb18030 paragraph separator, digits and all") << QByteArray("GB18030")
                                                                 << QByteArray("a\x81\x36\xA6\x36"
                                                                               "b")
                                                                 << QString::fromUtf16(u"a\xDC81"
                                                                                       u"6\xDCA6"
                                                                                       u"6b")
                                                                 << QByteArray("a\x81\x36\xA6\x36"
                                                                               "b");
    QTest::newRow("gbk file under utf-8 survives byte for byte")
        << utf8 << QByteArray("\xCD\xF8\xD6\xB7\r\nhttp://x\r\n")
        << QString::fromUtf16(u"\xDCCD\xDCF8\x05B7\nhttp://x\n")
        << QByteArray("\xCD\xF8\xD6\xB7\r\nhttp://x\r\n");
}

void TestListText::loadAndSave()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    const CodePage page(charset);
    const QString loaded = listTextFromFile(file, page);
    QCOMPARE(loaded, text);
    // Saves what was loaded, not the expected column. A mismatch above has already ended the row.
    QCOMPARE(listFileBytes(loaded, page), written);
}

void TestListText::randomListsComeBackAsRead_data()
{
    QTest::addColumn<QByteArray>("charset");
    for (const char *charset : {"UTF-8", "GBK", "BIG5", "SHIFT_JIS"})
        QTest::newRow(charset) << QByteArray(charset);
}

void TestListText::randomListsComeBackAsRead()
{
    // Lists of addresses, lone CRs and LFs, high bytes, lead bytes right
    // before a line break, byte-order marks and long lines, read and saved
    // unedited: the lines read again are the lines read, and a list whose
    // line breaks were all CR LF comes back byte for byte.
    QFETCH(QByteArray, charset);
    const CodePage page(charset);
    QRandomGenerator random(20261216);
    const auto piece = [&random](bool crLfOnly) -> QByteArray {
        switch (random.bounded(10)) {
        case 0:
            return QByteArray(1, char(0x80 + random.bounded(0x80)));
        case 1:
            return QByteArray(1, char(0x80 + random.bounded(0x80))) +
                   char(0x40 + random.bounded(0xBF));
        case 2:
            return "\xEF\xBB\xBF";
        case 3:
            return crLfOnly ? QByteArray("/") : QByteArray(1, random.bounded(2) ? '\r' : '\n');
        case 4:
            return random.bounded(50) ? QByteArray("q")
                                      : QByteArray(4096 + random.bounded(60000), 'w');
        default:
            return "http://bbs.example/thread-" + QByteArray::number(random.bounded(100000));
        }
    };
    for (int round = 0; round < 300; ++round) {
        const bool crLfOnly = round % 2 == 0;
        QByteArray file;
        const int lines = random.bounded(40) ? random.bounded(1, 60) : random.bounded(1, 100000);
        for (int line = 0; line < lines; ++line) {
            for (int pieces = random.bounded(4); pieces > 0; --pieces)
                file += piece(crLfOnly);
            if (line + 1 < lines || random.bounded(2))
                file += crLfOnly ? "\r\n" : QByteArray(random.bounded(2) ? "\r\n" : "\n");
        }
        const QString read = listTextFromFile(file, page);
        const QByteArray saved = listFileBytes(read, page);
        QCOMPARE(listTextFromFile(saved, page), read);
        if (crLfOnly && saved != file) {
            const qsizetype at =
                std::mismatch(saved.cbegin(), saved.cend(), file.cbegin()).first - saved.cbegin();
            QFAIL(qPrintable(QStringLiteral("round %1: the file changed at byte %2: %3 for %4")
                                 .arg(round)
                                 .arg(at)
                                 .arg(QString::fromLatin1(saved.mid(at - 4, 12).toHex(' ')),
                                      QString::fromLatin1(file.mid(at - 4, 12).toHex(' ')))));
        }
    }
}

// The expected path is what stands before the last separator, then the separator and "my.ini".
// "C:\tool.exe" leaves "C:", which gives "C:\my.ini". Where nothing stands before it, or there is
// no separator at all, the result is "\my.ini".
void TestListText::path_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("listFile");
    QTest::newRow("linux") << "/opt/forumkeeper/forumkeeper" << QChar(u'/')
                           << "/opt/forumkeeper/my.ini";
    QTest::newRow("linux root") << "/forumkeeper" << QChar(u'/') << "/my.ini";
    QTest::newRow("windows") << "C:\\Tools\\tool.exe" << QChar(u'\\') << "C:\\Tools\\my.ini";
    QTest::newRow("windows drive root") << "C:\\tool.exe" << QChar(u'\\') << "C:\\my.ini";
    QTest::newRow("network share")
        << "\\\\host\\share\\tool.exe" << QChar(u'\\') << "\\\\host\\share\\my.ini";
    QTest::newRow("no separator") << "tool.exe" << QChar(u'\\') << "\\my.ini";
    QTest::newRow("separator only first") << "\\tool.exe" << QChar(u'\\') << "\\my.ini";
}

void TestListText::path()
{
    QFETCH(QString, executable);
    QFETCH(QChar, separator);
    // QTEST fetches the expected value from the named column itself, so "listFile" has no QFETCH.
    QTEST(listFilePath(executable, separator), "listFile");
}

QTEST_APPLESS_MAIN(TestListText)
#include "tst_ListText.moc"
