#include "BrowserPane.h"

#include "Failure.h"
#include "WebPage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWebEngineProfile>

#include <unistd.h>

namespace {

// The engine renders in a helper program; without it the pane cannot work,
// and the engine would abort the whole program on first use.
QString helperProgramPath()
{
    const QString configured = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!configured.isEmpty())
        return configured;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
           QStringLiteral("/QtWebEngineProcess");
}

// The engine aborts the program when started as root with its sandbox on.
bool sandboxRefusesToStart()
{
    const bool disabled =
        qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox") ||
        QCoreApplication::arguments().contains(u"--no-sandbox");
    return ::geteuid() == 0 && !disabled;
}

} // namespace

BrowserPane::BrowserPane(QWidget *parent) : QWebEngineView(parent)
{
    const QFileInfo helper(helperProgramPath());
    if (!helper.isFile() || !helper.isExecutable())
        throw Failure(
            QStringLiteral("Cannot create the browser: %1 is missing").arg(helper.filePath()));
    if (sandboxRefusesToStart())
        throw Failure(QStringLiteral("Cannot create the browser: it does not run as root with its "
                                     "sandbox on; start the program as an ordinary user"));
    setPage(new WebPage(persistentProfile(), this));
    connect(page(), &QWebEnginePage::loadFinished, this, [this] { emit DocumentComplete(); });
}

QWebEngineProfile *BrowserPane::persistentProfile()
{
    // Kept in the user's data directory, so that forum logins outlast a restart.
    static QWebEngineProfile *profile = [] {
        auto *p = new QWebEngineProfile(QCoreApplication::applicationName(), qApp);
        p->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
        return p;
    }();
    return profile;
}

void BrowserPane::Navigate(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    load(url.isValid() ? url : QUrl(QStringLiteral("about:blank")));
}
