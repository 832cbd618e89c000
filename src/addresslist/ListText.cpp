#include "addresslist/ListText.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace {

// Every CR LF and every lone CR becomes LF, in place. The decoded text holds
// a CR only where the file had a line break: one that belongs to a character
// of a double-byte set came through decoding as U+DC0D.
void normaliseLineBreaks(QString &text)
{
    qsizetype at = text.indexOf(u'\r');
    if (at < 0)
        return;
    QChar *const data = text.data();
    const qsizetype size = text.size();
    qsizetype out = at;
    while (at < size) {
        const QChar c = data[at++];
        if (c == u'\r') {
            data[out++] = u'\n';
            if (at < size && data[at] == u'\n')
                ++at;
        } else {
            data[out++] = c;
        }
    }
    text.truncate(out);
}

// Characters other than CR and LF at which the list box breaks a line: the
// line separator and the three that its document takes for the end of a
// paragraph or frame.
bool breaksInTheBox(char16_t unit)
{
    return unit >= 0x2028 && (unit == 0x2028 || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1);
}

// Such a character in the file is part of its line, not a break: it is
// carried as its bytes, so that the box shows the line whole and the save
// writes it back as it was.
void carryBoxBreaks(QString &text, const CodePage &codePage)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !breaksInTheBox(units[first]))
        ++first;
    if (first == size)
        return;
    QString carried = text.first(first);
    for (qsizetype at = first; at < size; ++at) {
        if (breaksInTheBox(units[at]))
            carried += CodePage::carried(codePage.fromUnicode(QString(QChar(units[at]))));
        else
            carried += QChar(units[at]);
    }
    text = carried;
}

// A lead byte at the end of a line that ends in CR LF takes the CR as its
// second byte (carried as U+DC0D), and the LF is the line break. A mark after
// such a CR says that its break was that lone LF, which is how it is written
// back, so that the file comes back as it was; any other break is CR LF.
constexpr char16_t carriedCr = 0xDC0D;
static_assert(CodePage::breakMark == 0xDC00);

void markLoneLfAfterCarriedCr(QString &text)
{
    if (text.contains(QChar(carriedCr)))
        text.replace(QString::fromUtf16(u"\xDC0D\n"), QString::fromUtf16(u"\xDC0D\xDC00\n"));
}

QString withFileLineBreaks(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 16);
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'\n' && !(at > 0 && CodePage::isBreakMark(text, at - 1)))
            result += u'\r';
        result += text[at];
    }
    return result;
}

} // namespace

QString listTextFromFile(const QByteArray &fileBytes, const CodePage &codePage)
{
    const qsizetype nul = fileBytes.indexOf('\0');
    QString text =
        codePage.toUnicode(QByteArrayView(fileBytes).first(nul < 0 ? fileBytes.size() : nul));
    markLoneLfAfterCarriedCr(text);
    normaliseLineBreaks(text);
    carryBoxBreaks(text, codePage);
    return text;
}

QByteArray listFileBytes(const QString &text, const CodePage &codePage)
{
    // An LF or CR that belongs to a double-byte character (carried as U+DC0A,
    // U+DC0D) must come out of the encoding as it went in: then the line
    // breaks are made before encoding. Otherwise every LF in the bytes is a
    // line break.
    if (text.contains(QChar(0xDC0A)) || text.contains(QChar(carriedCr)))
        return codePage.fromUnicode(withFileLineBreaks(text));
    // Each LF gets its CR in place, working back from the end, so a long
    // list costs no second buffer.
    QByteArray bytes = codePage.fromUnicode(text);
    const qsizetype lineBreaks = bytes.count('\n');
    qsizetype from = bytes.size();
    bytes.resize(from + lineBreaks);
    char *const data = bytes.data();
    for (qsizetype to = bytes.size(); to > from;) {
        const char byte = data[--from];
        data[--to] = byte;
        if (byte == '\n')
            data[--to] = '\r';
    }
    return bytes;
}
