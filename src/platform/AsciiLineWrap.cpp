#include "platform/AsciiLineWrap.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

constexpr float unmeasured = std::numeric_limits<float>::quiet_NaN();
constexpr float ligature = std::numeric_limits<float>::infinity();

// The layout shapes a text in pieces of at most this many characters, and no
// kerning reaches across from one piece to the next.
constexpr qsizetype longestModelled = 4000;

} // namespace

AsciiLineWrap::AsciiLineWrap(const QFont &font)
    : m_font(font), m_kerning(characters * characters, unmeasured)
{
    m_usable = font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
               font.capitalization() == QFont::MixedCase;
    const QFontMetricsF metrics(font);
    for (char16_t c = first; c <= last; ++c) {
        m_advances[c - first] = metrics.horizontalAdvance(QChar(c));
        m_overhangs[c - first] = std::max<float>(0, -metrics.rightBearing(QChar(c)));
    }
}

float AsciiLineWrap::kerning(char16_t left, char16_t right)
{
    float &cached = m_kerning[(left - first) * characters + (right - first)];
    if (std::isnan(cached)) {
        const QString pair = QString(QChar(left)) + QChar(right);
        QTextLayout layout(pair, m_font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype glyphs = 0;
        for (const QGlyphRun &run : layout.glyphRuns())
            glyphs += run.glyphIndexes().size();
        cached = glyphs != 2 ? ligature
                             : QFontMetricsF(m_font).horizontalAdvance(pair) -
                                   m_advances[left - first] - m_advances[right - first];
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
            if (kern == ligature)
                return false;
            width += kern;
        }
        m_widths[i] = width;
    }
    return true;
}

float AsciiLineWrap::width(QStringView text)
{
    if (!measure(text))
        return std::numeric_limits<float>::infinity();
    float width = m_overhangs[text.back().unicode() - first];
    for (const float w : m_widths)
        width += w;
    return width;
}

int AsciiLineWrap::lineCount(QStringView text, qreal lineWidth)
{
    if (!measure(text))
        return 0;
    m_breaks.clear();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.toString());
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        m_breaks.push_back(at);
    const qsizetype size = text.size();
    if (m_breaks.empty() || m_breaks.back() != size)
        m_breaks.push_back(size);

    enum Fit { No, Yes, Unsure };
    // Whether the characters [start, end), `width` wide, fit on one line.
    const auto fit = [&](double width, qsizetype end) {
        width += m_overhangs[text[end - 1].unicode() - first];
        return width + rounding < lineWidth ? Yes : width - rounding > lineWidth ? No : Unsure;
    };
    int lines = 0;
    qsizetype start = 0;
    auto nextBreak = m_breaks.cbegin();
    while (start < size) {
        ++lines;
        while (*nextBreak <= start)
            ++nextBreak;
        // Words go in while they fit; a first word that does not fit is cut
        // after its last character that does, the first always going in.
        double width = 0;
        qsizetype at = start;
        qsizetype end = start;
        for (auto candidate = nextBreak; candidate != m_breaks.cend(); ++candidate) {
            for (; at < *candidate; ++at)
                width += m_widths[at];
            const Fit fits = fit(width, *candidate);
            if (fits == Unsure)
                return 0;
            if (fits == No)
                break;
            end = *candidate;
        }
        if (end == start) {
            width = m_widths[start];
            end = start + 1;
            for (; end < size; ++end) {
                const Fit fits = fit(width + m_widths[end], end + 1);
                if (fits == Unsure)
                    return 0;
                if (fits == No)
                    break;
                width += m_widths[end];
            }
        }
        start = end;
    }
    return lines;
}
