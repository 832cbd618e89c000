/*
 * Runs rows of list-file bytes through listTextFromFile() and listFileBytes(), and program paths
 * through listFilePath(). Each loadAndSave() row goes bytes to text and, with the same code page,
 * back to bytes, so loading and saving are checked as a pair. The rows fix two rules: a line break
 * in any form becomes LF in the text and CR LF on saving, and bytes that do not decode are carried
 * through the text so that saving restores them. The tests share no state, and their order does
 * not matter.
 */
#include "addresslist/ListFilePath.h"
#include "addresslist/ListText.h"
#include "platform/CodePage.h"

#include <QTest>

class TestListText : public QObject
{
    Q_OBJECT
private slots:
    void loadAndSave_data();
    void loadAndSave();
    void path_data();
    void path();
};

void TestListText::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");       // as the list shows it
    QTest::addColumn<QByteArray>("written"); // saved again without edits

    // A plain literal streamed into a row is stored as QString, so the byte columns need real
    // QByteArray values.
    const QByteArray utf8 = "UTF-8", gbk = "GBK";
    QTest::newRow("CR LF stays") << utf8 << QByteArray("a\r\nb") << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("trailing CR LF kept") << utf8 << QByteArray("a\r\nb\r\n") << "a\nb\n"
                                         << QByteArray("a\r\nb\r\n");
    // The first row whose file changes on saving: the text does not remember which break it came
    // from, so LF comes back as CR LF.
    QTest::newRow("LF only") << utf8 << QByteArray("a\nb\n") << "a\nb\n"
                             << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR only") << utf8 << QByteArray("a\rb") << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("CR only, with chinese")
        << utf8 << QByteArray("\xE7\xBD\x91\rb\xE7\xBD\x91\rc") << QStringLiteral("网\nb网\nc")
        << QByteArray("\xE7\xBD\x91\r\nb\xE7\xBD\x91\r\nc");
    // Only CR followed by LF is one break. In this order they are two, so "b" lands on the third
    // line.
    QTest::newRow("LF CR gives an empty line")
        << utf8 << QByteArray("a\n\rb") << "a\n\nb" << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF gives an empty line")
        << utf8 << QByteArray("a\r\r\nb") << "a\n\nb" << QByteArray("a\r\n\r\nb");
    // The length 9 is given because the constructor would otherwise stop at the NUL and the row
    // would test only "a\r\nb". What follows the NUL is not written back.
    QTest::newRow("NUL ends the text")
        << utf8 << QByteArray("a\r\nb\0c\r\nd", 9) << "a\nb" << QByteArray("a\r\nb");
    QTest::newRow("byte-order mark is text")
        << utf8 << QByteArray("\xEF\xBB\xBFhttp://a") << QStringLiteral("\uFEFFhttp://a")
        << QByteArray("\xEF\xBB\xBFhttp://a");
    QTest::newRow("empty file") << utf8 << QByteArray() << "" << QByteArray();
    // 10 characters and 5000 more make one line of 5010, which must come back neither cut nor
    // wrapped.
    const QByteArray longLine = "http://a/?" + QByteArray(5000, 'q');
    QTest::newRow("a line of thousands of characters")
        << utf8 << longLine << QString::fromLatin1(longLine) << longLine;
    QTest::newRow("gbk") << gbk << QByteArray("\xCD\xF8\xD6\xB7\r\nb") << QStringLiteral("网址\nb")
                         << QByteArray("\xCD\xF8\xD6\xB7\r\nb");
    QTest::newRow("utf-8 chinese") << utf8 << QByteArray("\xE7\xBD\x91\nb")
                                   << QStringLiteral("网\nb") << QByteArray("\xE7\xBD\x91\r\nb");
    // A byte that does not decode becomes the lone surrogate 0xDC00 plus its value. Here 0x81
    // takes the CR after it as its second byte, giving DC81 DC0D, and only the next CR LF is a
    // break. Breaks therefore cannot be looked for in the bytes before they are split into
    // characters.
    QTest::newRow("gbk CR and LF after a lead byte are no line breaks")
        << gbk << QByteArray("a\x81\r\r\nb\xB0\n\r\nc")
        << QString::fromUtf16(u"a\xDC81\xDC0D\nb\xDCB0\xDC0A\nc")
        << QByteArray("a\x81\r\r\nb\xB0\n\r\nc");
    // A1 8B becomes DCA1 DC8B, and the break after it still counts. In the last line A1 is escaped
    // alone and the "A" stays a letter. The literals are split before "Ae" because a hex escape
    // would run on into those letters.
    QTest::newRow("gbk pair the set rejects keeps its second byte")
        << gbk
        << QByteArray("a\xA1\x8B\r\nb\xA1\x8B\nc\xA1\x8B\rd\xA1"
                      "Ae")
        << QString::fromUtf16(u"a\xDCA1\xDC8B\nb\xDCA1\xDC8B\nc\xDCA1\xDC8B\nd\xDCA1"
                              u"Ae")
        << QByteArray("a\xA1\x8B\r\nb\xA1\x8B\r\nc\xA1\x8B\r\nd\xA1"
                      "Ae");
    // These are U+2028, U+2029, U+FDD0 and U+FDD1, all well-formed UTF-8. They are escaped byte by
    // byte all the same, E2 80 A8 to DCE2 DC80 DCA8, so the text holds no break that the file
    // lacks.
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
    // The four bytes are one character, U+2029. Only those above ASCII are escaped: 81 and A6
    // become DC81 and DCA6, while both 36 bytes stay the digit 6.
    QTest::newRow("gb18030 paragraph separator, digits and all") << QByteArray("GB18030")
                                                                 << QByteArray("a\x81\x36\xA6\x36"
                                                                               "b")
                                                                 << QString::fromUtf16(u"a\xDC81"
                                                                                       u"6\xDCA6"
                                                                                       u"6b")
                                                                 << QByteArray("a\x81\x36\xA6\x36"
                                                                               "b");
    // Bytes of the wrong set can decode by chance: CD and F8 are escaped, but D6 B7 is valid UTF-8
    // for U+05B7. Saving gives the same bytes either way.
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
