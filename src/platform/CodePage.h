#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The 8-bit character set the list and its file are kept in. On this
// platform that is the character set of the user's locale; tests name one.
//
// Bytes the character set cannot decode are carried through a conversion as
// the lone surrogates U+DC80..U+DCFF and written back as the same bytes, so
// text that merely passes through the program is never altered. A CR or LF
// right after an undecodable lead byte travels the same way (U+DC0D, U+DC0A),
// so that it never turns into a line break. Characters it cannot encode
// become "?".
class CodePage
{
public:
    explicit CodePage(const QByteArray &charset);

    // The locale's character set; UTF-8 where the locale is plain C/POSIX.
    static const CodePage &ofLocale();

    QByteArray charset() const { return m_charset; }
    QString toUnicode(QByteArrayView bytes) const;
    QByteArray fromUnicode(const QString &text) const;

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
