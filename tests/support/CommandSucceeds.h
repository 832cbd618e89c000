#pragma once

#include <QProcess>
#include <QStringList>

// Runs a command of the system's (openssl, NSS's tools) to its end: true where
// it ran and exited with 0 within 30 s. Its errors go to the test's output,
// what it prints is dropped.
inline bool commandSucceeds(const QStringList &command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(command.first(), command.mid(1));
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
