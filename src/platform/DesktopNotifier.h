#pragma once

#include <QDBusConnection>
#include <QObject>

// Desktop notifications through the freedesktop Notifications service on
// the session bus. Where there is no bus or no service, nothing is shown:
// the standard error output says so once.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView service{"org.freedesktop.Notifications"};
    static constexpr QLatin1StringView path{"/org/freedesktop/Notifications"};

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject *parent = nullptr);

    // Shown with the icon of the desktop entry named as the application's.
    void notify(const QString &summary, const QString &body);

private:
    void reportOff(const QString &why);

    QDBusConnection m_bus;
    bool m_offReported = false;
};
