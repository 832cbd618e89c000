#include "platform/WholeNumber.h"

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = 99;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

// Digits only, at least one, value at most `limit`.
std::optional<quint64> readDigits(QStringView digits, int base, quint64 limit)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        const int d = digitValue(c, base);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<qint32> toWholeNumber(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    text = text.mid(start);

    for (QStringView prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
        if (text.startsWith(prefix)) {
            const auto value = readDigits(text.mid(prefix.size()), 16, 0xFFFFFFFFull);
            if (!value)
                return std::nullopt;
            return static_cast<qint32>(static_cast<quint32>(*value));
        }
    }

    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    const auto magnitude = readDigits(text, 10, negative ? 2147483648ull : 2147483647ull);
    if (!magnitude)
        return std::nullopt;
    return static_cast<qint32>(negative ? -static_cast<qint64>(*magnitude)
                                        : static_cast<qint64>(*magnitude));
}
