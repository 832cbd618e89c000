#include "BrowserPane.h"

#include "Failure.h"
#include "WebPage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QWebEngineProfile>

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

} // namespace

BrowserPane::BrowserPane(QWidget *parent) : QWebEngineView(parent)
{
    const QFileInfo helper(helperProgramPath());
    if (!helper.isFile() || !helper.isExecutable())
        throw Failure(QStringLiteral("Cannot create the browser: %1 is missing")
                          .arg(helper.filePath()));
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
