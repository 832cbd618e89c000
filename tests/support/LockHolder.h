#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Another program holding an advisory lock on a file, for as long as this
// object lives.
class LockHolder
{
public:
    LockHolder(const QString &path, bool exclusive)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            qFatal("pipe failed");
        const QByteArray native = QFile::encodeName(path);
        m_child = ::fork();
        if (m_child == 0) {
            const int fd = ::open(native.constData(), O_RDONLY);
            const char taken = fd >= 0 && ::flock(fd, exclusive ? LOCK_EX : LOCK_SH) == 0;
            [[maybe_unused]] auto written = ::write(ready[1], &taken, 1);
            for (;;)
                ::pause();
        }
        char taken = 0;
        [[maybe_unused]] auto read = ::read(ready[0], &taken, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        if (!taken)
            qFatal("could not lock %s", native.constData());
    }
    ~LockHolder()
    {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

private:
    pid_t m_child;
};
