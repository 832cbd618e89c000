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
    const bool disabled = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
                          qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox") ||
                          QCoreApplication::arguments().contains(u"--no-sandbox");
    return ::geteuid() == 0 && !disabled;
}

} // namespace

BrowserPane::BrowserPane(QWidget *parent) : QWebEngineView(parent)
{
    const QFileInfo helper(helperProgramPath());
    if (!helper.isFile() || !helper.isExecutable())
        throw Failure(QStringLiteral("Cannot create the browser: %1 is missing")
                          .arg(helper.filePath()));
    if (sandboxRefusesToStart())
        throw Failure(QStringLiteral("Cannot create the browser: it does not run as root with its "
                                     "sandbox on; start the program as an ordinary user"));
    usePage(new WebPage(persistentProfile(), this));
}

void BrowserPane::usePage(QWebEnginePage *page)
{
    setPage(page);
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_loadPending = true; });
    connect(page, &QWebEnginePage::loadFinished, this, &BrowserPane::finishLoad);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            &BrowserPane::onRenderProcessTerminated);
}

void BrowserPane::finishLoad()
{
    m_loadPending = false;
    emit DocumentComplete();
}

void BrowserPane::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // A crashed or killed renderer leaves a dead page behind. A fresh page in
    // the same profile keeps the logins, and the load that was under way ends
    // as a failed one, so whoever waits for it goes on.
    QWebEnginePage *dead = page();
    dead->disconnect(this);
    usePage(new WebPage(persistentProfile(), this));
    dead->deleteLater();
    if (m_loadPending)
        QMetaObject::invokeMethod(this, &BrowserPane::finishLoad, Qt::QueuedConnection);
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
    m_loadPending = true;
    load(url.isValid() ? url : QUrl(QStringLiteral("about:blank")));
}
