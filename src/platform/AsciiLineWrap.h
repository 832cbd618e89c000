#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <vector>

// Where Qt's text layout wraps a line of printable ASCII without blanks, at
// word boundaries or anywhere, worked out without laying it out.
//
// Laying a line out shapes it, which takes several times longer than the
// rest of the work together. For such a line the shaped width is the sum of
// each character's advance and the kerning between neighbours, both measured
// once per font (kerning pair by pair, as the list's text brings them up);
// the line's last character adds its overhang. The break opportunities come
// from Qt's own line-break rules. Wrapping then goes as the layout goes:
// each display line ends at the last opportunity that fits, and one still
// too wide (a word wider than the line) is cut after the last character that
// fits.
//
// Whenever the answer could differ from the layout's own (other characters,
// a ligature, kerning the font shares between two glyphs, a line longer than
// the layout shapes in one piece, or a width within rounding of the line's)
// it gives no answer, and the caller lays the line out.
class AsciiLineWrap
{
public:
    explicit AsciiLineWrap(const QFont &font);

    // The width `text` needs to go on one line, overhangs included;
    // infinity where this cannot say.
    float width(QStringView text);
    // True when a line of that width surely fits in `lineWidth`.
    static bool surelyFits(float width, qreal lineWidth) { return width + rounding < lineWidth; }

    // The number of display lines of `text` at `lineWidth`, or 0 where this
    // cannot say for sure.
    int lineCount(const QString &text, qreal lineWidth);

private:
    // Layout sums advances in 1/64 pixel and rounds the width to that grid.
    static constexpr qreal rounding = 1.0 / 32;
    static constexpr char16_t first = u'!', last = u'~';
    static constexpr int characters = last - first + 1;

    enum Fit { No, Yes, Unsure };
    static constexpr qsizetype unsure = -1;

    float kerning(char16_t left, char16_t right);
    bool measure(QStringView text);
    // m_breaks from Qt's line-break rules, ending with the end of the text.
    void findBreaks(const QString &text);
    static Fit compare(double width, qreal lineWidth);
    float overhang(QStringView text, qsizetype end) const
    {
        return m_overhangs[text[end - 1].unicode() - first];
    }
    // Whether the measured characters before `end`, `width` wide, may go on a line.
    Fit fits(QStringView text, double width, qsizetype end, qreal lineWidth) const;
    // Where the display line that starts at `start` ends, or `unsure`.
    qsizetype fillLine(QStringView text, qsizetype start, qreal lineWidth) const;

    QFont m_font;
    bool m_usable = false;        // letter or word spacing and capitals are the layout's alone
    float m_declaredOverhang = 0; // the font's own figure for its glyphs' greatest overhang
    std::array<float, characters> m_advances{};
    std::array<float, characters> m_overhangs{}; // how far a glyph reaches past its advance
    std::vector<float> m_kerning;                // NaN: not yet measured; infinity: refused
    std::vector<float> m_widths;                 // per character of the line being measured
    std::vector<qsizetype> m_breaks;             // its break opportunities, in order
};
