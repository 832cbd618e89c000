#include "bench/ChromiumBaseline.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace {

// A zombie counts as gone: it no longer touches the profile, and helpers
// orphaned by the browser's exit are reaped by init, not by us.
bool running(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    const qsizetype state = stat.lastIndexOf(')') + 2;
    return state >= 2 && state < stat.size() && stat.at(state) != 'Z' && stat.at(state) != 'X';
}

} // namespace

ChromiumBaseline::~ChromiumBaseline()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The helpers go on writing to the profile for a moment after the browser
    // process has exited; removing the profile under them leaves files behind.
    const QList<pid_t> helpers = ProcessTree(pid()).pids().mid(1);
    const auto helperRunning = [&helpers] {
        return std::any_of(helpers.begin(), helpers.end(), running);
    };

    // SIGTERM lets Chromium take its helpers down in order.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    const QDeadlineTimer deadline(5000);
    while (helperRunning() && !deadline.hasExpired())
        QThread::msleep(20);
    for (pid_t helper : helpers) {
        if (running(helper))
            ::kill(helper, SIGKILL);
    }
}

QString ChromiumBaseline::executable()
{
    const QFileInfo chromium(QStringLiteral("/usr/bin/chromium"));
    return chromium.isFile() && chromium.isExecutable() ? chromium.filePath() : QString();
}

bool ChromiumBaseline::start(const QUrl &url, bool headless)
{
    if (!m_profile.isValid())
        return false;
    QStringList arguments{
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-quic"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--disable-default-apps"),
        QStringLiteral("--mute-audio"),
        QStringLiteral("--user-data-dir=") + m_profile.path(),
    };
    if (headless)
        arguments << QStringLiteral("--headless");
    // Chromium refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << url.toString(QUrl::FullyEncoded);

    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(executable(), arguments);
    return m_process.waitForStarted(10000);
}

pid_t ChromiumBaseline::pid() const
{
    return m_process.state() == QProcess::Running ? pid_t(m_process.processId()) : 0;
}

ProcessTree::Memory ChromiumBaseline::memory() const
{
    const pid_t browser = pid();
    if (browser == 0)
        return {0, 0, 0};
    return ProcessTree(browser).memory();
}
