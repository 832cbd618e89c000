#include "addresslist/ListText.h"

#include "platform/CodePage.h"

namespace {

// Every line break becomes CR LF; lead byte and trail byte travel as a pair.
QByteArray normaliseLineBreaks(QByteArrayView bytes, const CodePage &codePage)
{
    QByteArray result;
    result.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (codePage.isLeadByte(static_cast<uchar>(byte)) && i + 1 < bytes.size()) {
            result.append(byte).append(bytes[++i]);
        } else if (byte == '\r') {
            result.append("\r\n");
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else if (byte == '\n') {
            result.append("\r\n");
        } else {
            result.append(byte);
        }
    }
    return result;
}

} // namespace

QString listTextFromFile(const QByteArray &fileBytes, const CodePage &codePage)
{
    const qsizetype nul = fileBytes.indexOf('\0');
    const QByteArray normalised = normaliseLineBreaks(
        QByteArrayView(fileBytes).first(nul < 0 ? fileBytes.size() : nul), codePage);
    QString text = codePage.toUnicode(normalised);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QByteArray listFileBytes(const QString &text, const CodePage &codePage)
{
    // Line breaks before encoding: an LF that belongs to a double-byte
    // character comes out of the encoding and must stay as it is.
    return codePage.fromUnicode(QString(text).replace(u'\n', QStringLiteral("\r\n")));
}
