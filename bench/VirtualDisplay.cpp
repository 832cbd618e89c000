#include "bench/VirtualDisplay.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Xvfb and openbox, started detached so that they are no part of the tool's
// process tree whose memory and CPU time are measured. They are stopped also
// at exit(): Xlib ends the process that way when its connection breaks
// during the teardown, and local objects are then never destroyed.
qint64 s_started[2] = {0, 0};

void stopStarted()
{
    for (qint64 &pid : s_started)
        if (pid > 0)
            ::kill(pid_t(std::exchange(pid, 0)), SIGTERM);
}

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    stopStarted();
}

bool VirtualDisplay::start()
{
    // Xvfb picks a free display itself and writes its number to -displayfd;
    // a detached process gets no pipe, so it writes to a file.
    QTemporaryDir dir;
    const QString numberFile = dir.filePath(QStringLiteral("display"));
    const QString script = QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 "
                                          "-nolisten tcp 3>'%1'")
                               .arg(numberFile);
    if (!QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script}, {},
                                 &s_started[0])) {
        std::fprintf(stderr, "Xvfb did not start (apt-get install xvfb)\n");
        return false;
    }
    std::atexit(stopStarted);
    QFile number(numberFile);
    for (int tries = 0; tries < 100 && number.size() == 0; ++tries)
        QThread::msleep(100);
    if (!number.open(QIODevice::ReadOnly) || number.size() == 0) {
        std::fprintf(stderr, "Xvfb did not start (apt-get install xvfb)\n");
        return false;
    }
    m_name = u':' + QString::fromLatin1(number.readAll().trimmed());
    qputenv("DISPLAY", m_name.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");

    if (!QProcess::startDetached(QStringLiteral("openbox"), {}, {}, &s_started[1])) {
        std::fprintf(stderr, "openbox did not start (apt-get install openbox)\n");
        return false;
    }
    QThread::msleep(500); // the window manager takes over the screen
    return true;
}
