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

} // namespace

QString listTextFromFile(const QByteArray &fileBytes, const CodePage &codePage)
{
    const qsizetype nul = fileBytes.indexOf('\0');
    QString text =
        codePage.toUnicode(QByteArrayView(fileBytes).first(nul < 0 ? fileBytes.size() : nul));
    normaliseLineBreaks(text);
    carryBoxBreaks(text, codePage);
    return text;
}

QByteArray listFileBytes(const QString &text, const CodePage &codePage)
{
    // An LF that belongs to a double-byte character (carried as U+DC0A) must
    // come out of the encoding as it went in: then the line breaks are made
    // before encoding. Otherwise every LF in the bytes is a line break.
    if (text.contains(QChar(0xDC0A)))
        return codePage.fromUnicode(QString(text).replace(u'\n', QStringLiteral("\r\n")));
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
