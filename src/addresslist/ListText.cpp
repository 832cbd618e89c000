#include "addresslist/ListText.h"

#include "platform/CodePage.h"

#include <cstring>

namespace {

// Every line break becomes LF; lead byte and trail byte travel as a pair, so
// a CR or LF after a lead byte stays as it is.
QByteArray normaliseLineBreaks(QByteArrayView bytes, const CodePage &codePage)
{
    QByteArray result(bytes.size(), Qt::Uninitialized); // never longer than the bytes
    char *out = result.data();
    if (!codePage.hasLeadBytes()) {
        // Only CR needs looking at; what lies between goes over in one piece.
        const char *at = bytes.data();
        const char *const end = at + bytes.size();
        while (at < end) {
            const char *cr = static_cast<const char *>(std::memchr(at, '\r', end - at));
            const char *stop = cr ? cr : end;
            out = std::copy(at, stop, out);
            if (!cr)
                break;
            *out++ = '\n';
            at = cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
        }
        result.truncate(out - result.data());
        return result;
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (codePage.isLeadByte(static_cast<uchar>(byte)) && i + 1 < bytes.size()) {
            *out++ = byte;
            *out++ = bytes[++i];
        } else if (byte == '\r') {
            *out++ = '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            *out++ = byte;
        }
    }
    result.truncate(out - result.data());
    return result;
}

} // namespace

QString listTextFromFile(const QByteArray &fileBytes, const CodePage &codePage)
{
    const qsizetype nul = fileBytes.indexOf('\0');
    const QByteArray normalised = normaliseLineBreaks(
        QByteArrayView(fileBytes).first(nul < 0 ? fileBytes.size() : nul), codePage);
    return codePage.toUnicode(normalised);
}

QByteArray listFileBytes(const QString &text, const CodePage &codePage)
{
    // An LF that belongs to a double-byte character (carried as U+DC0A) must
    // come out of the encoding as it went in: then the line breaks are made
    // before encoding. Otherwise every LF in the bytes is a line break.
    if (text.contains(QChar(0xDC0A)))
        return codePage.fromUnicode(QString(text).replace(u'\n', QStringLiteral("\r\n")));
    const QByteArray lines = codePage.fromUnicode(text);
    QByteArray bytes(lines.size() + lines.count('\n'), Qt::Uninitialized);
    char *out = bytes.data();
    for (const char byte : lines) {
        if (byte == '\n')
            *out++ = '\r';
        *out++ = byte;
    }
    return bytes;
}
