#pragma once

#include "platform/ProcessTree.h"

#include <QByteArray>
#include <QFile>
#include <QList>

// Our processes' descendants whose command line holds `argument`, or, for an
// empty one, Chromium's browser process itself.
inline QList<qint64> chromiumProcesses(const QByteArray &argument = {})
{
    QList<qint64> found;
    for (const pid_t pid : ProcessTree().pids().mid(1)) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = commandLine.readAll();
        const bool browser = line.contains("--remote-debugging-pipe");
        if (argument.isEmpty() ? browser : line.contains(argument))
            found << pid;
    }
    return found;
}
