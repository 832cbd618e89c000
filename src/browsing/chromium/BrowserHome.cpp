#include "browsing/chromium/BrowserHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString storeFolder = QStringLiteral(".pki/nssdb");
// Certificates and their trust; the keys are in key4.db, never copied.
const QString certificates = QStringLiteral("cert9.db");
constexpr QDir::Filters everyEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

bool BrowserHome::prepare(const QString &folder, const QString &userHome)
{
    const QDir home(folder);
    if (!home.mkpath(storeFolder))
        return false;
    // Links made the last time go, so that entries the user has removed do too.
    for (const QFileInfo &entry : home.entryInfoList(everyEntry))
        if (entry.isSymLink())
            QFile::remove(entry.filePath());
    // The rest of the user's home is seen as it is: settings, fonts, cursor
    // themes, X authority, where downloads go.
    for (const QFileInfo &entry : QDir(userHome).entryInfoList(everyEntry))
        if (entry.fileName() != u".pki" && !home.exists(entry.fileName()))
            QFile::link(entry.filePath(), home.filePath(entry.fileName()));

    const QString copy = home.filePath(storeFolder + u'/' + certificates);
    if (QFile::exists(copy) && !QFile::remove(copy))
        return false;
    const QString own = QDir(userHome).filePath(storeFolder + u'/' + certificates);
    // Where the user has no store, or it cannot be read, Chromium makes an
    // empty one: no certificate to offer either.
    if (QFile::exists(own))
        QFile::copy(own, copy);
    return true;
}
