/*
 * Checks the conversion between text and the bytes of a charset given by name: both directions,
 * bytes that do not decode, characters that do not encode, lead bytes, and cutting to a byte
 * limit. Qt Test runs a slot ending in _data first to fill a table, then runs the slot it belongs
 * to once per row, which fetches the columns by name. Each test builds its own CodePage, so no
 * state passes between them.
 */
#include "platform/CodePage.h"

#include <QTest>

class TestCodePage : public QObject
{
    Q_OBJECT
private slots:
    void convert_data();
    void convert();
    void roundTripKeepsUndecodableBytes_data();
    void roundTripKeepsUndecodableBytes();
    void unencodableCharacterBecomesQuestionMark();
    void leadBytes();
    void leftBytesNeverSplitsACharacter_data();
    void leftBytesNeverSplitsACharacter();
};

void TestCodePage::convert_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("gbk chinese") << QByteArray("GBK") << QByteArray("\xCD\xF8\xD6\xB7")
                                 << QStringLiteral("网址");
    QTest::newRow("gbk ascii") << QByteArray("GBK") << QByteArray("http://a.b/")
                               << QStringLiteral("http://a.b/");
    QTest::newRow("utf-8 chinese")
        << QByteArray("UTF-8") << QByteArray("\xE7\xBD\x91\xE5\x9D\x80") << QStringLiteral("网址");
    QTest::newRow("empty") << QByteArray("GBK") << QByteArray() << QString();
    // Each 0x82 stands for four UTF-16 units, so three bytes decode to twelve. A text buffer sized
    // at one unit per byte would be too small, and encoding has to fold four units back into one
    // byte.
    QTest::newRow("one byte, several characters")
        << QByteArray("TSCII") << QByteArray("\x82\x82\x82")
        << QString::fromUtf16(u"\x0BB8\x0BCD\x0BB0\x0BC0").repeated(3);
}

void TestCodePage::convert()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const CodePage page(charset);
    QCOMPARE(page.toUnicode(bytes), text);
    QCOMPARE(page.fromUnicode(text), bytes);
}

void TestCodePage::roundTripKeepsUndecodableBytes_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    // 0xF8 cannot follow 0xCD in UTF-8, but D6 B7 happens to be a valid pair (U+05B7), so
    // decodable and undecodable bytes stand side by side.
    QTest::newRow("gbk file under utf-8")
        << QByteArray("UTF-8") << QByteArray("a\xCD\xF8\xD6\xB7z\xFF");
    QTest::newRow("cut utf-8 character") << QByteArray("UTF-8") << QByteArray("x\xE7\xBD");
    QTest::newRow("gbk lead byte alone at end") << QByteArray("GBK") << QByteArray("abc\xCD");
    QTest::newRow("gbk invalid pair") << QByteArray("GBK")
                                      << QByteArray("\xFF\xFF"
                                                    "ok");
    // 0x81 opens a GBK pair, but CR and LF lie below the trail bytes, which start at 0x40, so
    // neither pair decodes.
    QTest::newRow("gbk lead byte with CR and LF")
        << QByteArray("GBK") << QByteArray("a\x81\rb\x81\nc");
    // U+1F480 is held as the units D83D DC80, which must be encoded together as one character of
    // four bytes.
    QTest::newRow("utf-8 character beyond the BMP")
        << QByteArray("UTF-8") << QByteArray("\xF0\x9F\x92\x80x\xFF");
}

void TestCodePage::roundTripKeepsUndecodableBytes()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    const CodePage page(charset);
    QCOMPARE(page.fromUnicode(page.toUnicode(bytes)), bytes);
}

void TestCodePage::unencodableCharacterBecomesQuestionMark()
{
    const CodePage gbk("GBK");
    // The emoji takes two UTF-16 units but must give one question mark, not two.
    QCOMPARE(gbk.fromUnicode(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
    // Lone surrogates that no decoding made: never a NUL or a line break.
    const CodePage utf8("UTF-8");
    // The low bytes are NUL, LF, CR and 'A'; an encoder that merely dropped the high byte would
    // let them through.
    for (char16_t lone : {char16_t(0xDC00), char16_t(0xDC0A), char16_t(0xDC0D), char16_t(0xDC41)})
        QCOMPARE(utf8.fromUnicode(QStringLiteral("a") + QChar(lone) + u'b'), QByteArray("a?b"));
}

void TestCodePage::leadBytes()
{
    const CodePage gbk("GBK");
    QVERIFY(gbk.isLeadByte(0x81));
    QVERIFY(gbk.isLeadByte(0xCD));
    QVERIFY(!gbk.isLeadByte('A'));
    QVERIFY(!gbk.isLeadByte('\r'));
    const CodePage utf8("UTF-8");
    // Even 0xE7, which opens a three-byte character, is no lead byte here. The counter is an int
    // because a uchar would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        QVERIFY(!utf8.isLeadByte(static_cast<uchar>(b)));
}

void TestCodePage::leftBytesNeverSplitsACharacter_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("kept");
    QTest::newRow("gbk fits") << QByteArray("GBK") << QStringLiteral("a网址") << 5
                              << QStringLiteral("a网址");
    // In GBK the text takes 1 + 2 + 2 = 5 bytes. A limit of 4 falls inside the last pair, so the
    // cut moves back to 3.
    QTest::newRow("gbk cut before pair")
        << QByteArray("GBK") << QStringLiteral("a网址") << 4 << QStringLiteral("a网");
    QTest::newRow("utf-8 cut before triple")
        << QByteArray("UTF-8") << QStringLiteral("ab网") << 4 << QStringLiteral("ab");
    QTest::newRow("gb18030 cut before four bytes")
        << QByteArray("GB18030") << QStringLiteral("ab\U00020000") << 5 << QStringLiteral("ab");
    QTest::newRow("ascii exact") << QByteArray("UTF-8") << QStringLiteral("abcdef") << 4
                                 << QStringLiteral("abcd");
}

void TestCodePage::leftBytesNeverSplitsACharacter()
{
    QFETCH(QByteArray, charset);
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, kept);
    const CodePage page(charset);
    QCOMPARE(page.toUnicode(page.leftBytes(page.fromUnicode(text), maxBytes)), kept);
}

QTEST_APPLESS_MAIN(TestCodePage)
#include "tst_CodePage.moc"
