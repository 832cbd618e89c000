#include "browsing/Pause.h"

#include "platform/WholeNumber.h"

qint32 pauseMs(const QString &secondsText)
{
    constexpr qint32 secondsWhenNotANumber = 10;
    const qint32 seconds = toWholeNumber(secondsText).value_or(secondsWhenNotANumber);
    return static_cast<qint32>(static_cast<quint32>(seconds) * 1000u);
}
