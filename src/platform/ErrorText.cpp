#include "platform/ErrorText.h"

#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDebug>

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString currentExceptionMessage() noexcept
{
    try {
        throw;
    } catch (const Failure &failure) {
        return failure.message();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QString();
    }
}

void logCurrentException() noexcept
{
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << errorBoxText(currentExceptionMessage());
}
