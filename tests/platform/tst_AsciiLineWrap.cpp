/*
 * Checks AsciiLineWrap's line counts against QTextLayout, which serves as the reference for each
 * answer. A count of 0 or an infinite width is a refusal, not a result: the random comparison
 * tolerates refusals within a limit, and the two refusal tests demand them. Fonts come first,
 * since initTestCase() verifies the installed families and builds the kern-table font that a data
 * function reads later. Texts and widths are pseudo-random but seeded from the font, so a failing
 * row can be run again unchanged.
 */
#include "platform/AsciiLineWrap.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>
#include <QtEndian>

#include <cmath>

namespace {

// Display lines of `text` as Qt's layout wraps it for the editor.
int layoutLines(const QString &text, const QFont &font, qreal width)
{
    // createLine() hands out lines until the text is used up. setLineWidth() is what decides how
    // much text a line takes, so it has to come before the next createLine().
    QTextLayout layout(text, font);
    QTextOption options;
    options.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(options);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// Shapes the text as a single line: no width is set, so the line takes all of it. Fewer glyphs
// than characters then means that the font joined some of them.
qsizetype glyphCount(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    // Text that needs more than one font comes back as several runs, hence the sum.
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    return glyphs;
}

// Every face the tests name comes with tools/setup.sh --tests (fonts-dejavu-core,
// fonts-urw-base35, fonts-wqy-microhei); a stand-in would test something else.
const char *const requiredFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono",
                                        "Nimbus Sans", "C059",         "WenQuanYi Micro Hei",
                                        "URW Gothic",  "Z003"};

// Sizes are in pixels, so the metrics do not change with the screen's resolution as point sizes
// would.
QFont pixelFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// DejaVu Sans under another name, with its GPOS table hidden: it then kerns
// with its old-style kern table, which shares each pair's kerning between the
// two glyphs. Empty where DejaVu Sans is not installed.
QString kernTableFamily()
{
    QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();
    // The table count is a big-endian 16-bit number at byte 4. The directory starts at byte 12
    // with 16 bytes a table, its tag first, so the tag of table 2 is at 12 + 32 = 44. An unknown
    // tag makes the shaper pass the table over.
    const int tables = qFromBigEndian<quint16>(font.constData() + 4);
    for (int i = 0; i < tables; ++i)
        if (font.mid(12 + 16 * i, 4) == "GPOS")
            font.replace(12 + 16 * i, 4, "XPOS");
    // The new name is as long as the old one, so no table moves and the offsets in the directory
    // still hold. Without it the font would share its family name with the installed DejaVu Sans.
    font.replace("DejaVu", "KernTb");
    // The same name in two-byte characters. The length is given because the literal starts with a
    // NUL, where a plain C string would end.
    font.replace(QByteArray("\0D\0e\0j\0a\0V\0u", 12), QByteArray("\0K\0e\0r\0n\0T\0b", 12));
    const QStringList families =
        QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(font));
    // Also empty where Qt cannot load the altered font: the list of families is empty then.
    return families.value(0);
}

} // namespace

class TestAsciiLineWrap : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the data functions, and skips the tests if it fails.
    void initTestCase();
    void matchesTheLayout_data();
    void matchesTheLayout();
    void refusesWhatItCannotModel_data();
    void refusesWhatItCannotModel();
    void refusesLigatures();

private:
    // Set in initTestCase(), read by matchesTheLayout_data() for its last row.
    QString m_kernTableFamily;
};

void TestAsciiLineWrap::initTestCase()
{
    // Collected before the check, so that one run names every missing family.
    QStringList missing;
    for (const char *family : requiredFamilies)
        if (!QFontDatabase::hasFamily(QString::fromLatin1(family)))
            missing << QString::fromLatin1(family);
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("fonts missing (tools/setup.sh --tests installs "
                                       "them): ") +
                        missing.join(QStringLiteral(", "))));
    m_kernTableFamily = kernTableFamily();
    QVERIFY2(!m_kernTableFamily.isEmpty(), "DejaVu Sans is missing (fonts-dejavu-core)");
}

void TestAsciiLineWrap::matchesTheLayout_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("answersAddresses"); // without a layout, nine times in ten
    // Fonts with and without kerning, proportional and fixed, with glyphs
    // that reach past their advance.
    for (const char *family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Sans",
                               "C059", "WenQuanYi Micro Hei"})
        for (const int pixels : {9, 13, 16})
            QTest::addRow("%s %dpx", family, pixels) << pixelFont(family, pixels) << true;
    // Hinted glyphs that reach further than the font declares.
    QFont bold = pixelFont("URW Gothic", 8);
    bold.setBold(true);
    QTest::newRow("URW Gothic bold 8px") << bold << true;
    QFont italic = pixelFont("Z003", 19);
    italic.setItalic(true);
    QTest::newRow("Z003 italic 19px") << italic << true;
    QFont hinted = pixelFont("DejaVu Sans", 13);
    hinted.setHintingPreference(QFont::PreferFullHinting);
    QTest::newRow("DejaVu Sans 13px full hinting") << hinted << true;
    // Refusals are not counted against this font; the answers it does give still have to match.
    QTest::newRow("kerning shared by both glyphs of a pair")
        << pixelFont(m_kernTableFamily, 13) << false;
}

void TestAsciiLineWrap::matchesTheLayout()
{
    QFETCH(QFont, font);
    QFETCH(bool, answersAddresses);
    AsciiLineWrap wrap(font);
    // A fixed seed for each font: DejaVu Sans at 13 px gives 13 * 7919 + 11 = 102958.
    QRandomGenerator random(font.pixelSize() * 7919 + font.family().size());
    // Kerning pairs, narrow and overhanging glyphs, and the characters
    // addresses break at.
    const QString characters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789/.:?&=-_%#~+,;!()[]'\"AVTWYfjLr.,");
    // Even rounds use an address, so 750 of the 1,500 do, and at least 675 of them must be
    // answered where the row asks for it.
    int addresses = 0, addressesAnswered = 0;
    for (int i = 0; i < 1500; ++i) {
        QString text;
        const bool address = i % 2 == 0;
        if (address) {
            text = QStringLiteral("http://bbs.example.com/forum.php?mod=viewthread&tid=%1&page=%2")
                       .arg(random.bounded(1000000))
                       .arg(random.bounded(100));
        } else {
            for (int n = 1 + random.bounded(150); n > 0; --n)
                text += characters[random.bounded(characters.size())];
        }
        // From 20 up to just under 620, in steps of 1/64 pixel, the unit Qt's layout measures in;
        // whole pixels alone would miss rounding at the edge.
        const qreal width = 20 + random.bounded(600) + random.bounded(64) / 64.0;
        const int expected = layoutLines(text, font, width);
        const int lines = wrap.lineCount(text, width);
        if (lines != 0)
            QVERIFY2(lines == expected,
                     qPrintable(QStringLiteral("%1 lines, the layout has %2, at %3: %4")
                                    .arg(lines)
                                    .arg(expected)
                                    .arg(width)
                                    .arg(text)));
        // Checked in one direction only: a yes must mean a single line, while a no says nothing
        // about the count.
        if (AsciiLineWrap::surelyFits(wrap.width(text), width))
            QVERIFY2(expected == 1, qPrintable(text));
        addresses += address;
        addressesAnswered += address && lines != 0;
    }
    // The point of it: ordinary addresses get an answer without a layout.
    if (answersAddresses)
        QVERIFY2(addressesAnswered * 10 >= addresses * 9,
                 qPrintable(QStringLiteral("%1 of %2").arg(addressesAnswered).arg(addresses)));
}

void TestAsciiLineWrap::refusesWhatItCannotModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("letterSpacing");
    QTest::newRow("blank") << "http://a.example/ b" << 0;
    QTest::newRow("tab") << "http://a.example/\tb" << 0;
    QTest::newRow("CJK") << QStringLiteral("http://a.example/论坛") << 0;
    QTest::newRow("longer than the layout shapes at once") << QString(5000, u'a') << 0;
    // refusesLigatures() gets an answer for this same address, in another font, so it is the
    // spacing that is put to the test here.
    QTest::newRow("letter spacing") << "http://a.example/" << 2;
}

void TestAsciiLineWrap::refusesWhatItCannotModel()
{
    QFETCH(QString, text);
    QFETCH(int, letterSpacing);
    QFont font = pixelFont("DejaVu Sans", 13);
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    AsciiLineWrap wrap(font);
    QCOMPARE(wrap.lineCount(text, 60), 0);
    QVERIFY(std::isinf(wrap.width(text)));
}

void TestAsciiLineWrap::refusesLigatures()
{
    // A ligature is one glyph for two characters, and the layout never
    // breaks inside it. C059 joins "ff".
    const QFont font = pixelFont("C059", 16);
    // Makes sure the premise holds: without the joined glyph the refusals below would prove
    // nothing.
    QCOMPARE(glyphCount("ff", font), 1);
    AsciiLineWrap wrap(font);
    QCOMPARE(wrap.lineCount(QStringLiteral("http://a.example/staff"), 40), 0);
    QVERIFY(std::isinf(wrap.width(QStringLiteral("staff"))));
    // The same font without "ff" must be answered. The layout has at least one line, so a refusal,
    // 0, would fail here.
    QCOMPARE(wrap.lineCount(QStringLiteral("http://a.example/"), 40),
             layoutLines("http://a.example/", font, 40));
}

QTEST_MAIN(TestAsciiLineWrap)
#include "tst_AsciiLineWrap.moc"
