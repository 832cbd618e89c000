#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The 8-bit character set the list and its file are kept in. On this
// platform that is the character set of the user's locale; tests name one.
//
// Bytes the character set cannot decode are carried through a conversion as
// the lone surrogates U+DC80..U+DCFF and written back as the same bytes, so
// text that merely passes through the program is never altered. A lead byte
// and the byte after it stay one pair even where the set has no character for
// them: a CR or LF (U+DC0D, U+DC0A) or a byte of 0x80 and above after an
// undecodable lead byte travels with it, so that it never turns into a line
// break or the start of the next character. Characters it cannot encode
// become "?". A character that the set would write back as another (Big5 has
// pairs of codes for one character) is carried as its bytes, so that
// decoding and encoding again gives the bytes that were read.
class CodePage
{
public:
    explicit CodePage(const QByteArray &charset);

    // The locale's character set; UTF-8 where the locale is plain C/POSIX.
    static const CodePage &ofLocale();

    QByteArray charset() const { return m_charset; }
    QString toUnicode(QByteArrayView bytes) const;
    QByteArray fromUnicode(const QString &text) const;

    // `bytes` carried as they are: each byte of 0x80 and above as an
    // undecodable byte, each other one as its ASCII character. In a set that
    // keeps ASCII as it is (every locale's set does), fromUnicode() gives the
    // same bytes back; for characters that must not take effect as such.
    static QString carried(QByteArrayView bytes);

    // A mark that encodes to nothing where it stands right after a carried
    // CR; the list file puts it there to tell how the line break after that
    // CR was written.
    static constexpr char16_t breakMark = 0xDC00;
    static bool isBreakMark(QStringView text, qsizetype at);

    // True for the first byte of a two-byte character of a double-byte
    // character set such as GBK; never true for UTF-8 or single-byte sets.
    bool isLeadByte(uchar byte) const { return m_leadBytes[byte]; }

    // The longest start of `bytes` of at most `maxBytes` that ends on a
    // character boundary.
    QByteArray leftBytes(const QByteArray &bytes, qsizetype maxBytes) const;

private:
    qsizetype characterLength(const QByteArray &bytes, qsizetype at) const;

    QByteArray m_charset;
    bool m_utf8 = false;
    bool m_keepsAscii = false; // bytes 0x00..0x7F are the same characters, each on its own
    std::array<bool, 256> m_leadBytes{};
};
