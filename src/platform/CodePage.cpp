#include "platform/CodePage.h"

#include <QSysInfo>

#include <cstring>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <stdexcept>

namespace {

// A byte that cannot be decoded travels as the lone surrogate U+DC00 + byte.
constexpr char16_t escapeBase = 0xDC00;

// Decoding carries undecodable bytes 0x80..0xFF, and a CR or LF right after
// such a lead byte, as lone low surrogates. Only those are written back as
// bytes: any other lone surrogate in the text is no character and becomes "?",
// so that text typed or pasted in can never write a NUL or a line break.
bool isEscapedByte(QStringView text, qsizetype at)
{
    const auto escapesHighByte = [&text](qsizetype i) {
        const char16_t unit = text[i].unicode();
        return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF &&
               (i == 0 || !text[i - 1].isHighSurrogate());
    };
    const char16_t unit = text[at].unicode();
    if (unit == escapeBase + '\r' || unit == escapeBase + '\n')
        return at > 0 && escapesHighByte(at - 1);
    return escapesHighByte(at);
}

const char *nativeUtf16()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("unsupported character set ") + from + " -> " +
                                     to);
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Back to the initial state, as after opening: a probe's cut-off input
    // is forgotten.
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much of [in, in+inLeft) as it can; returns errno of the stop, 0 when all done.
    int convert(const char *&in, size_t &inLeft, char *&out, size_t &outLeft)
    {
        char *src = const_cast<char *>(in);
        const size_t result = iconv(m_cd, &src, &inLeft, &out, &outLeft);
        in = src;
        return result == static_cast<size_t>(-1) ? errno : 0;
    }

private:
    iconv_t m_cd;
};

bool isUtf8Name(const QByteArray &name)
{
    const QByteArray n = name.toUpper();
    return n == "UTF-8" || n == "UTF8";
}

} // namespace

CodePage::CodePage(const QByteArray &charset) : m_charset(charset), m_utf8(isUtf8Name(charset))
{
    Iconv decoder(nativeUtf16(), m_charset.constData()); // throws early for an unknown set
    m_keepsAscii = true;
    if (m_utf8)
        return;
    Iconv encoder(m_charset.constData(), nativeUtf16());
    for (int b = 0; b < 0x80 && m_keepsAscii; ++b) {
        decoder.reset();
        encoder.reset();
        const char byte = static_cast<char>(b);
        const char *in = &byte;
        size_t inLeft = 1;
        char16_t unit = 0;
        char *out = reinterpret_cast<char *>(&unit);
        size_t outLeft = sizeof unit;
        const bool decodes = decoder.convert(in, inLeft, out, outLeft) == 0 && outLeft == 0 &&
                             unit == static_cast<char16_t>(byte);
        const char16_t back = static_cast<char16_t>(byte);
        in = reinterpret_cast<const char *>(&back);
        inLeft = sizeof back;
        char encoded[8];
        out = encoded;
        outLeft = sizeof encoded;
        const bool encodes = encoder.convert(in, inLeft, out, outLeft) == 0 && out == encoded + 1 &&
                             encoded[0] == byte;
        m_keepsAscii = decodes && encodes;
    }
    // A byte that is an incomplete character on its own starts a two-byte one.
    for (int b = 0x80; b <= 0xFF; ++b) {
        decoder.reset();
        const char byte = static_cast<char>(b);
        const char *in = &byte;
        size_t inLeft = 1;
        char16_t unit[4];
        char *out = reinterpret_cast<char *>(unit);
        size_t outLeft = sizeof unit;
        m_leadBytes[b] = decoder.convert(in, inLeft, out, outLeft) == EINVAL;
    }
}

const CodePage &CodePage::ofLocale()
{
    static const CodePage page = [] {
        // Read without switching the process's own locale, which Qt keeps at UTF-8.
        QByteArray codeset;
        if (const locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
            codeset = nl_langinfo_l(CODESET, user);
            freelocale(user);
        }
        if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII")
            codeset = "UTF-8";
        return CodePage(codeset);
    }();
    return page;
}

namespace {

// Decodes [in, in+inLeft) onto the end of `result`.
void decode(Iconv &decoder, const std::array<bool, 256> &leadBytes, const char *in, size_t inLeft,
            QString &result)
{
    qsizetype written = result.size(); // UTF-16 units
    while (inLeft > 0) {
        // One unit per byte is enough for most character sets; a few decode a
        // byte to several characters, and then the buffer grows.
        result.resize(written + qsizetype(inLeft) + 16);
        char *out = reinterpret_cast<char *>(result.data() + written);
        size_t outLeft = (result.size() - written) * sizeof(char16_t);
        const int error = decoder.convert(in, inLeft, out, outLeft);
        written = (out - reinterpret_cast<char *>(result.data())) / sizeof(char16_t);
        if (error == 0 || error == E2BIG)
            continue;
        // Undecodable or cut-off: carry the byte itself and go on after it. A
        // lead byte and the byte after it are one character of the list even
        // where the set has none for them: a CR or LF after it is no line
        // break, and a byte of 0x80 and above no lead byte of its own. Others
        // are the same characters on their own, so they decode as such.
        const uchar byte = static_cast<uchar>(*in);
        result[written++] = QChar(byte >= 0x80 ? char16_t(escapeBase + byte) : char16_t(u'?'));
        ++in;
        --inLeft;
        if (leadBytes[byte] && inLeft > 0) {
            const uchar trail = static_cast<uchar>(*in);
            if (trail == '\r' || trail == '\n' || trail >= 0x80) {
                result[written++] = QChar(char16_t(escapeBase + trail));
                ++in;
                --inLeft;
            }
        }
    }
    result.truncate(written);
}

// Encodes `text` onto the end of `result`.
void encode(Iconv &encoder, QStringView text, QByteArray &result)
{
    char buffer[4096];
    qsizetype i = 0;
    while (i < text.size()) {
        if (CodePage::isBreakMark(text, i)) {
            ++i;
            continue;
        }
        if (isEscapedByte(text, i)) {
            result.append(static_cast<char>(text[i].unicode() - escapeBase));
            ++i;
            continue;
        }
        // The run up to the next escaped byte goes through iconv in one piece.
        qsizetype end = i;
        while (end < text.size() && !isEscapedByte(text, end) && !CodePage::isBreakMark(text, end))
            ++end;
        const char *in = reinterpret_cast<const char *>(text.constData() + i);
        size_t inLeft = (end - i) * sizeof(char16_t);
        while (inLeft > 0) {
            char *out = buffer;
            size_t outLeft = sizeof buffer;
            const int error = encoder.convert(in, inLeft, out, outLeft);
            result.append(buffer, out - buffer);
            if (error == EILSEQ || error == EINVAL) {
                result.append('?');
                const char16_t bad = *reinterpret_cast<const char16_t *>(in);
                const size_t skip = QChar::isHighSurrogate(bad) && inLeft >= 4 ? 4 : 2;
                in += skip;
                inLeft -= skip;
            }
        }
        i = end;
    }
}

} // namespace

namespace {

// The end of the run of ASCII bytes from `at`, eight bytes at a time.
qsizetype asciiRunEnd(const char *data, qsizetype at, qsizetype size)
{
    constexpr quint64 highBits = 0x8080808080808080;
    while (at + 8 <= size) {
        quint64 word;
        std::memcpy(&word, data + at, sizeof word);
        if (word & highBits)
            break;
        at += 8;
    }
    while (at < size && static_cast<uchar>(data[at]) < 0x80)
        ++at;
    return at;
}

} // namespace

// Lists are mostly ASCII, and iconv takes far longer over them than copying
// does; in a character set that keeps ASCII as it is, only the lines with
// other characters go through iconv. Such a stretch runs to the first CR or
// LF, which no character of such a set contains, so none is ever cut in two.
QString CodePage::toUnicode(QByteArrayView bytes) const
{
    Iconv decoder(nativeUtf16(), m_charset.constData());
    std::optional<Iconv> encoder; // for the check below, where one is needed
    QString result;
    // What does not encode back to the bytes it came from is decoded again
    // one character at a time, and each character that does not come back as
    // it was is carried as its bytes.
    const auto decodeExactly = [&](const char *from, qsizetype size) {
        const qsizetype start = result.size();
        decode(decoder, m_leadBytes, from, size, result);
        if (m_utf8)
            return; // one code for each character
        if (!encoder)
            encoder.emplace(m_charset.constData(), nativeUtf16());
        QByteArray back;
        encode(*encoder, QStringView(result).sliced(start), back);
        if (back == QByteArrayView(from, size))
            return;
        result.truncate(start);
        const QByteArray stretch(from, size);
        for (qsizetype at = 0; at < size;) {
            const qsizetype length = characterLength(stretch, at);
            const qsizetype before = result.size();
            decoder.reset();
            decode(decoder, m_leadBytes, from + at, length, result);
            back.clear();
            encoder->reset();
            encode(*encoder, QStringView(result).sliced(before), back);
            if (back != QByteArrayView(from + at, length)) {
                result.truncate(before);
                result += carried(QByteArrayView(from + at, length));
            }
            at += length;
        }
    };
    if (!m_keepsAscii) {
        decodeExactly(bytes.constData(), bytes.size());
        return result;
    }
    result.reserve(bytes.size());
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        qsizetype end = asciiRunEnd(data, at, size);
        result.append(QLatin1StringView(data + at, end - at));
        if (end == size)
            break;
        at = end;
        end = std::find_if(data + at, data + size, [](char c) { return c == '\n' || c == '\r'; }) -
              data;
        end = end == size ? size : end + 1;
        decodeExactly(data + at, end - at);
        at = end;
    }
    return result;
}

QByteArray CodePage::fromUnicode(const QString &text) const
{
    Iconv encoder(m_charset.constData(), nativeUtf16());
    QByteArray result;
    if (!m_keepsAscii) {
        result.reserve(text.size() * 2);
        encode(encoder, text, result);
        return result;
    }
    result.reserve(text.size() + text.size() / 8);
    const auto *data = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        // Copies the ASCII run in the same pass that finds its end.
        const qsizetype written = result.size();
        result.resize(written + size - at);
        char *out = result.data() + written;
        qsizetype end = at;
        while (end < size && data[end] < 0x80)
            *out++ = static_cast<char>(data[end++]);
        result.truncate(written + end - at);
        if (end == size)
            break;
        at = end;
        end = text.indexOf(u'\n', at);
        end = end < 0 ? size : end + 1;
        encode(encoder, QStringView(text).sliced(at, end - at), result);
        at = end;
    }
    return result;
}

bool CodePage::isBreakMark(QStringView text, qsizetype at)
{
    // Anywhere else it is a lone surrogate, or the second half of a character.
    return text[at] == QChar(breakMark) && at > 0 &&
           text[at - 1] == QChar(char16_t(escapeBase + '\r')) && isEscapedByte(text, at - 1);
}

QString CodePage::carried(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uchar>(bytes[i]);
        text[i] = QChar(byte >= 0x80 ? char16_t(escapeBase + byte) : char16_t(byte));
    }
    return text;
}

qsizetype CodePage::characterLength(const QByteArray &bytes, qsizetype at) const
{
    const uchar lead = static_cast<uchar>(bytes[at]);
    qsizetype length = 1;
    if (m_utf8)
        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    else if (m_leadBytes[lead])
        // GB18030 also has four-byte characters, told by a digit in second place.
        length = at + 1 < bytes.size() && bytes[at + 1] >= '0' && bytes[at + 1] <= '9' ? 4 : 2;
    return std::min(length, bytes.size() - at);
}

QByteArray CodePage::leftBytes(const QByteArray &bytes, qsizetype maxBytes) const
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype next = end + characterLength(bytes, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return bytes.left(end);
}
