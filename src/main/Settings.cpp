#include "main/Settings.h"

#include <QSettings>

namespace {

const QString loginTextKey = QStringLiteral("login/text");

QSettings settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("forumkeeper"),
                     QStringLiteral("forumkeeper"));
}

} // namespace

QString storedLoginText()
{
    return settings().value(loginTextKey).toString();
}

void storeLoginText(const QString &text)
{
    QSettings stored = settings();
    stored.setValue(loginTextKey, text);
    stored.sync();
}
