#include "browsing/pane/BrowserProfile.h"

#include "browsing/pane/NoServiceWorkerScripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <memory>

namespace {

// One name and one place whatever the executable is called, so that a renamed
// copy of the program still finds the user's logins. They are where the engine
// puts a profile of a program named forumkeeper.
const QString profileName = QStringLiteral("forumkeeper");

QString profilesDirectory(QStandardPaths::StandardLocation base)
{
    return QStandardPaths::writableLocation(base) + QStringLiteral("/forumkeeper/QtWebEngine");
}

// The engine's cookie and cache files are not made to be shared between
// processes, so a second copy running at the same time gets a profile of its
// own ("-2", "-3", ...), persistent as well.
QString unusedProfileName(const QString &directory, std::unique_ptr<QLockFile> &heldLock)
{
    QDir().mkpath(directory);
    for (int copy = 1;; ++copy) {
        const QString name =
            copy == 1 ? profileName : QStringLiteral("%1-%2").arg(profileName).arg(copy);
        heldLock = std::make_unique<QLockFile>(directory + u'/' + name + QStringLiteral(".lock"));
        if (heldLock->tryLock(0) || heldLock->error() != QLockFile::LockFailedError)
            return name; // free, or a directory where locks cannot be had at all
    }
}

// Web features a forum page does not need in a tool that runs unattended: each
// is a way in for a hostile page, and none is missed by the pages it keeps.
void switchOffWhatForumsDoNotNeed(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    for (S::WebAttribute attribute :
         {S::JavascriptCanOpenWindows, S::PluginsEnabled, S::PdfViewerEnabled, S::WebGLEnabled,
          S::JavascriptCanAccessClipboard, S::JavascriptCanPaste, S::ScreenCaptureEnabled,
          S::AllowRunningInsecureContent, S::AllowGeolocationOnInsecureOrigins,
          S::AllowWindowActivationFromJavaScript, S::FullScreenSupportEnabled})
        settings->setAttribute(attribute, false);
}

} // namespace

QWebEngineProfile *browserProfile()
{
    static std::unique_ptr<QLockFile> lock;
    static QWebEngineProfile *profile = [] {
        const QString storage = profilesDirectory(QStandardPaths::GenericDataLocation);
        const QString name = unusedProfileName(storage, lock);
        auto *p = new QWebEngineProfile(name, qApp);
        p->setPersistentStoragePath(storage + u'/' + name);
        p->setCachePath(profilesDirectory(QStandardPaths::GenericCacheLocation) + u'/' + name);
        p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        switchOffWhatForumsDoNotNeed(p->settings());
        p->setUrlRequestInterceptor(new NoServiceWorkerScripts(p));
        return p;
    }();
    return profile;
}
