#include "platform/DesktopNotifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

#include <utility>

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

void DesktopNotifier::notify(const QString &summary, const QString &body)
{
    if (!m_bus.isConnected()) {
        reportOff(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString(service), QString(path),
                                                       QString(service), QStringLiteral("Notify"));
    const QString entry = QGuiApplication::desktopFileName();
    call << QCoreApplication::applicationName() << uint(0) << entry << summary << body
         << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), entry}} << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                if (finished->isError())
                    reportOff(finished->error().message());
            });
}

void DesktopNotifier::reportOff(const QString &why)
{
    if (std::exchange(m_offReported, true))
        return;
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << QStringLiteral("desktop notifications are off (%1)").arg(why);
}
