#include "main/Settings.h"

#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace {

const QString loginTextKey = QStringLiteral("login/text");
// Far more than a login text needs.
constexpr qint64 sizeLimit = qint64(1) << 20;

QString settingsPath()
{
    // Where QSettings keeps an IniFormat file of the user's scope.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/forumkeeper/forumkeeper.ini");
}

// Why the file is not to be read, where it is not; QSettings would read
// whatever is there, whole, on its first use.
std::optional<QString> unreadable()
{
    const QFileInfo file(settingsPath());
    if (!file.exists() || (file.isFile() && file.size() <= sizeLimit))
        return std::nullopt;
    return file.isFile() ? QStringLiteral("%1 is larger than %2 MiB")
                               .arg(file.filePath())
                               .arg(sizeLimit >> 20)
                         : QStringLiteral("%1 is not a regular file").arg(file.filePath());
}

QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("forumkeeper"),
                     QStringLiteral("forumkeeper"));
}

} // namespace

QString storedLoginText()
{
    if (const std::optional<QString> why = unreadable()) {
        qWarning().noquote() << QCoreApplication::applicationName() + u':'
                             << QStringLiteral("the settings are not read: %1").arg(*why);
        return {};
    }
    return settings().value(loginTextKey).toString();
}

void storeLoginText(const QString &text)
{
    if (const std::optional<QString> why = unreadable())
        throw Failure(QStringLiteral("设置没有保存：%1").arg(*why));
    QSettings stored = settings();
    stored.setValue(loginTextKey, text);
    stored.sync();
    if (stored.status() != QSettings::NoError)
        throw Failure(QStringLiteral("设置没有保存：无法写入 %1")
                          .arg(QDir::toNativeSeparators(stored.fileName())));
}
