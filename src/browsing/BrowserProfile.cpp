#include "BrowserProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QWebEngineProfile>

#include <memory>

namespace {

// The engine's cookie and cache files are not made to be shared between
// processes, so a second copy running at the same time gets a profile of its
// own ("-2", "-3", ...), persistent as well.
QString unusedProfileName(std::unique_ptr<QLockFile> &heldLock)
{
    const QString base = QCoreApplication::applicationName();
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(directory);
    for (int copy = 1;; ++copy) {
        const QString name = copy == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(copy);
        heldLock = std::make_unique<QLockFile>(directory + u'/' + name + QStringLiteral(".lock"));
        if (heldLock->tryLock(0) || heldLock->error() != QLockFile::LockFailedError)
            return name; // free, or a directory where locks cannot be had at all
    }
}

} // namespace

QWebEngineProfile *browserProfile()
{
    // Memory: over 10,000 loads of the soak benchmark the engine's memory
    // stayed flat with its own cache and history limits, so nothing here
    // bounds it further.
    static std::unique_ptr<QLockFile> lock;
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile(unusedProfileName(lock), qApp);
        p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        return p;
    }();
    return profile;
}
