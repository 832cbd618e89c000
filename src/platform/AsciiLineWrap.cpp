#include "platform/AsciiLineWrap.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float unmeasured = std::numeric_limits<float>::quiet_NaN();
constexpr float refused = std::numeric_limits<float>::infinity(); // a pair it cannot model

// The layout shapes a text in pieces of at most 4,096 characters, and no
// kerning reaches across from one piece to the next; this stays clear of it.
constexpr qsizetype longestModelled = 4000;

} // namespace

AsciiLineWrap::AsciiLineWrap(const QFont &font)
    : m_font(font), m_kerning(characters * characters, unmeasured)
{
    m_usable = font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
               font.capitalization() == QFont::MixedCase;
    const QFontMetricsF metrics(font);
    m_declaredOverhang = std::max<qreal>(0, -metrics.minRightBearing());
    for (char16_t c = first; c <= last; ++c) {
        m_advances[c - first] = metrics.horizontalAdvance(QChar(c));
        m_overhangs[c - first] = std::max<qreal>(0, -metrics.rightBearing(QChar(c)));
    }
}

float AsciiLineWrap::kerning(char16_t left, char16_t right)
{
    float &cached = m_kerning[(left - first) * characters + (right - first)];
    if (std::isnan(cached)) {
        QTextLayout layout(QString(QChar(left)) + QChar(right), m_font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns())
            glyphs += run.glyphIndexes().size();
        const float leftAdvance = m_advances[left - first];
        const float kerning = line.horizontalAdvance() - leftAdvance - m_advances[right - first];
        // A ligature is one glyph for both, never broken inside. Kerning from
        // an old-style kern table is shared between the two glyphs, so a line
        // ending between them gets only part of it.
        const bool allOnTheLeft = std::abs(line.cursorToX(1) - leftAdvance - kerning) < 1.0 / 128;
        cached = glyphs == 2 && allOnTheLeft ? kerning : refused;
    }
    return cached;
}

// Fills m_widths with what each character adds to a line: its advance and
// the kerning towards the next one, which stays with it even where the line
// breaks between the two, as the layout shapes before it breaks.
bool AsciiLineWrap::measure(QStringView text)
{
    if (!m_usable || text.isEmpty() || text.size() > longestModelled)
        return false;
    m_widths.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < first || c > last)
            return false;
        float width = m_advances[c - first];
        if (i + 1 < text.size()) {
            const char16_t next = text[i + 1].unicode();
            if (next < first || next > last)
                return false;
            const float kern = kerning(c, next);
            if (kern == refused)
                return false;
            width += kern;
        }
        m_widths[i] = width;
    }
    return true;
}

// Every break the layout weighs ends some start of the line; the widest of
// them, each with its last glyph's overhang, fitting means the line fits.
float AsciiLineWrap::width(QStringView text)
{
    if (!measure(text))
        return std::numeric_limits<float>::infinity();
    float width = 0, widest = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        width += m_widths[i];
        widest = std::max(widest, width + m_overhangs[text[i].unicode() - first]);
    }
    return widest;
}

void AsciiLineWrap::findBreaks(const QString &text)
{
    m_breaks.clear();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        m_breaks.push_back(at);
    if (m_breaks.empty() || m_breaks.back() != text.size())
        m_breaks.push_back(text.size());
}

AsciiLineWrap::Fit AsciiLineWrap::compare(double width, qreal lineWidth)
{
    return width + rounding < lineWidth ? Yes : width - rounding > lineWidth ? No : Unsure;
}

// The layout weighs the last glyph's overhang only where the font's declared
// greatest overhang could make the line too wide; hinted glyphs can reach
// further than declared.
AsciiLineWrap::Fit AsciiLineWrap::fits(QStringView text, double width, qsizetype end,
                                       qreal lineWidth) const
{
    const Fit bare = compare(width, lineWidth);
    const Fit withOverhang = compare(width + overhang(text, end), lineWidth);
    if (bare == withOverhang)
        return bare;
    switch (compare(width + m_declaredOverhang, lineWidth)) {
    case Yes:
        return bare;
    case No:
        return withOverhang;
    default:
        return Unsure;
    }
}

qsizetype AsciiLineWrap::fillLine(QStringView text, qsizetype start, qreal lineWidth) const
{
    auto nextBreak = std::upper_bound(m_breaks.cbegin(), m_breaks.cend(), start);
    // The first word always goes in, then words while they fit.
    double width = 0, lineTextWidth = 0;
    qsizetype at = start, end = start;
    for (auto candidate = nextBreak; candidate != m_breaks.cend(); ++candidate) {
        for (; at < *candidate; ++at)
            width += m_widths[at];
        if (end > start) {
            const Fit fit = fits(text, width, *candidate, lineWidth);
            if (fit == Unsure)
                return unsure;
            if (fit == No)
                break;
        }
        end = *candidate;
        lineTextWidth = width;
    }
    // A line too wide with its overhang, as a first word too wide for the
    // line leaves it, is laid out again breaking anywhere: it takes
    // characters while they fit, the first always.
    const Fit whole = compare(lineTextWidth + overhang(text, end), lineWidth);
    if (whole == Unsure)
        return unsure;
    if (whole == Yes)
        return end;
    width = m_widths[start];
    for (end = start + 1; end < text.size(); ++end) {
        const Fit fit = fits(text, width + m_widths[end], end + 1, lineWidth);
        if (fit == Unsure)
            return unsure;
        if (fit == No)
            break;
        width += m_widths[end];
    }
    return end;
}

int AsciiLineWrap::lineCount(const QString &text, qreal lineWidth)
{
    if (!measure(text))
        return 0;
    findBreaks(text);
    int lines = 0;
    for (qsizetype start = 0; start < text.size(); ++lines) {
        start = fillLine(text, start, lineWidth);
        if (start == unsure)
            return 0;
    }
    return lines;
}
