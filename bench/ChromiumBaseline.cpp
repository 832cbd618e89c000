#include "ChromiumBaseline.h"

#include <QFileInfo>
#include <QStringList>

ChromiumBaseline::~ChromiumBaseline()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets Chromium take its helper processes down with it; SIGKILL
    // would leave them to notice on their own.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString ChromiumBaseline::executable()
{
    const QFileInfo chromium(QStringLiteral("/usr/bin/chromium"));
    return chromium.isFile() && chromium.isExecutable() ? chromium.filePath() : QString();
}

bool ChromiumBaseline::start(const QUrl &url)
{
    if (!m_profile.isValid())
        return false;
    QStringList arguments{
        QStringLiteral("--headless"),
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
