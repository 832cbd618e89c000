#include "browsing/chromium/ChromiumProcess.h"

#include "browsing/GpuPresent.h"
#include "browsing/Sandbox.h"
#include "browsing/chromium/BrowserHome.h"
#include "browsing/chromium/DevToolsConnection.h"
#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int closeTimeMs = 5000;

} // namespace

QString ChromiumProcess::executable()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (found.isEmpty())
        throw Failure(QStringLiteral(
            "找不到 Chromium：--engine chromium 需要 Debian 的 chromium 软件包"
            "（sudo apt install chromium）。\n"
            "Cannot find Chromium: --engine chromium needs Debian's chromium package "
            "(sudo apt install chromium)"));
    return found;
}

void ChromiumProcess::checkCanStart()
{
    executable();
    // Chromium ends at once when started as root with its sandbox on.
    refuseRootWithSandbox(QStringLiteral("无法启动 Chromium"),
                          QStringLiteral("Cannot start Chromium"));
}

QStringList ChromiumProcess::arguments(const Settings &settings)
{
    QStringList arguments{
        QStringLiteral("--remote-debugging-pipe"),
        QStringLiteral("--user-data-dir=") + settings.profileFolder,
        QStringLiteral("--no-first-run"),
        QStringLiteral("--no-default-browser-check"),
        // An app window takes no about: page; this one is blank, with our name.
        QStringLiteral("--app=data:text/html,<title>forumkeeper</title>"),
        // What a walk of one window's pages never uses, and would pay for in
        // memory or CPU: pages kept for the Back button, a renderer started
        // ahead for a page not asked for, translation, casting, hints for
        // pages, and syncing to an account. Nothing of Chromium's security
        // is among them (updates of its safety lists, site isolation and the
        // sandbox stay as they are).
        QStringLiteral("--disable-features=BackForwardCache,SpareRendererForSitePerProcess,"
                       "Translate,MediaRouter,OptimizationHints"),
        QStringLiteral("--disable-sync"),
        // Its pages are drawn in the program's window (Screencast): a window
        // of its own would cover it, take the focus and show bubbles.
        QStringLiteral("--headless=new"),
        // navigator.webdriver says false, as for a person's browser.
        QStringLiteral("--disable-blink-features=AutomationControlled"),
    };
    if (!settings.userAgent.isEmpty())
        arguments << QStringLiteral("--user-agent=") + settings.userAgent;
    if (!settings.languages.isEmpty())
        arguments << QStringLiteral("--lang=") + settings.languages.section(u',', 0, 0)
                  << QStringLiteral("--accept-lang=") + settings.languages;
    if (!settings.soundOn)
        arguments << QStringLiteral("--mute-audio");
    // As for the embedded engine: without a GPU, drawing in software in the
    // renderer costs far less than a GPU process emulating one.
    if (!gpuPresent())
        arguments << QStringLiteral("--disable-gpu");
    // The same explicit opt-out the embedded engine honours; never the default.
    if (sandboxSwitchedOff())
        arguments << QStringLiteral("--no-sandbox");
    return arguments;
}

QString ChromiumProcess::ordinaryUserAgent()
{
    // Headless, the browser says "HeadlessChrome" where its window says
    // "Chrome"; sites see only the major version ("Chromium 156.0.7632.116
    // built on Debian" gives Chrome/156.0.0.0).
    static const QString userAgent = [] {
        QProcess version;
        version.start(executable(), {QStringLiteral("--version")});
        if (!version.waitForFinished(5000))
            return QString();
        const QRegularExpressionMatch major =
            QRegularExpression(QStringLiteral("\\b(\\d+)\\.\\d+\\.\\d+\\.\\d+\\b"))
                .match(QString::fromLocal8Bit(version.readAllStandardOutput()));
        if (!major.hasMatch())
            return QString();
        return QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like "
                              "Gecko) Chrome/%1.0.0.0 Safari/537.36")
            .arg(major.captured(1));
    }();
    return userAgent;
}

ChromiumProcess::ChromiumProcess(QObject *parent) : QObject(parent)
{
    // The browser's own chatter (fonts, D-Bus, GPU) is of no use to the user.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::finished, this, &ChromiumProcess::ended);
}

ChromiumProcess::~ChromiumProcess()
{
    disconnect(&m_process, nullptr, this, nullptr); // nobody to hear of the end
    stop();
}

DevToolsConnection *ChromiumProcess::start(const Settings &settings)
{
    stop();
    QDir().mkpath(settings.profileFolder);
    m_home = std::make_unique<BrowserHome>(QDir::homePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (m_home->isValid())
        environment.insert(QStringLiteral("HOME"), m_home->path());
    else // a box that may come is better than no pages at all
        qWarning().noquote() << QCoreApplication::applicationName() + u':'
                             << QStringLiteral("Chromium runs in your home, as a home of its own "
                                               "could not be made in %1: a site that asks for a "
                                               "client certificate may bring up a box")
                                    .arg(QDir::tempPath());
    m_process.setProcessEnvironment(environment);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    const int browserEnd = ends[1];
    m_process.setChildProcessModifier([browserEnd] {
        // Moved out of the way first, so that 3 and 4 can be set whatever
        // numbers the ends have; the copies dup2 makes are kept across exec.
        const int end = ::fcntl(browserEnd, F_DUPFD, 10);
        ::dup2(end, 3);
        ::dup2(end, 4);
        ::close(end);
    });
    m_process.start(executable(), arguments(settings));
    ::close(browserEnd);
    if (!m_process.waitForStarted()) {
        ::close(ends[0]);
        return nullptr;
    }
    m_connection = new DevToolsConnection(ends[0], this);
    return m_connection;
}

void ChromiumProcess::stop()
{
    if (m_connection) {
        // Whoever holds it hears no more of it, even while the close is sent.
        m_connection->stopListening();
        if (running()) {
            m_connection->send(QStringLiteral("Browser.close"));
            m_connection->flush(closeTimeMs);
        }
        m_connection->deleteLater();
        m_connection = nullptr;
    }
    if (running() && !m_process.waitForFinished(closeTimeMs)) {
        m_process.terminate();
        if (!m_process.waitForFinished(closeTimeMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    m_home.reset(); // no browser runs in it any more
}
