#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class BrowserHome;
class DevToolsConnection;

// Debian's Chromium, started with its DevTools protocol on a pipe: the browser
// reads commands from its descriptor 3 and writes to 4, which here are both
// one end of a socket pair whose other end is the connection's.
class ChromiumProcess : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString profileFolder;
        bool soundOn = false;
        // What it tells sites it is; empty for its own words.
        QString userAgent;
        // The languages its pages prefer, first first.
        QString languages;
    };

    // Throws Failure naming the package when no `chromium` is on PATH.
    static QString executable();
    // Throws Failure where the browser could not start: not installed, or
    // to run as root with its sandbox on.
    static void checkCanStart();
    // What the browser is started with: headless, with no window of its
    // own, on its own profile, no first-run pages, its sandbox on unless the
    // environment asks for it off (sandboxSwitchedOff(), as for the embedded
    // engine), no GPU process where the machine has no GPU, and nothing that
    // tells a site it is headless or driven.
    static QStringList arguments(const Settings &settings);
    // What Debian's Chromium tells sites it is when it has a window, for the
    // version installed; empty where that cannot be told.
    static QString ordinaryUserAgent();

    explicit ChromiumProcess(QObject *parent = nullptr);
    // Ends the browser as stop() does.
    ~ChromiumProcess() override;

    // Starts the browser in a home of its own (BrowserHome); its connection
    // is null where it could not be started.
    // A test may play the browser instead, at the other end of the connection.
    virtual DevToolsConnection *start(const Settings &settings);
    virtual bool running() const { return m_process.state() != QProcess::NotRunning; }
    virtual qint64 processId() const { return m_process.processId(); }
    // Asks the browser to close, which keeps its profile whole; a browser that
    // has not gone after a while is terminated, then killed.
    void stop();

signals:
    void ended();

private:
    QProcess m_process;
    DevToolsConnection *m_connection = nullptr;
    std::unique_ptr<BrowserHome> m_home;
};
