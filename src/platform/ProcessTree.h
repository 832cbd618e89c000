#pragma once

#include <QList>
#include <QString>

#include <QtGlobal>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

// A process and everything it has started, read from /proc at the moment of
// each call. Browsers spread their work over helper processes, so the root
// process alone says little about what a page costs.
class ProcessTree
{
public:
    explicit ProcessTree(pid_t root = getpid());

    // The root first, then its descendants. Processes that exit while /proc
    // is being read are simply left out.
    QList<pid_t> pids() const;

    struct Memory
    {
        qint64 rssKiB;
        qint64 pssKiB;
        int processes;
        // Written by this process alone: unlike Pss it does not move when
        // another program starts or stops sharing the same libraries.
        qint64 privateDirtyKiB = 0;

        Memory &operator+=(const Memory &other)
        {
            rssKiB += other.rssKiB;
            pssKiB += other.pssKiB;
            processes += other.processes;
            privateDirtyKiB += other.privateDirtyKiB;
            return *this;
        }
    };

    // Rss counts pages shared between the processes once per process; Pss
    // divides them among the sharers, so only Pss adds up to a fair total.
    Memory memory() const;
    // The same for one process alone.
    static Memory memoryOf(pid_t pid);
    // Its Rss alone, which is cheap to read; 0 for a process that has gone.
    static qint64 residentKiB(pid_t pid);

    // The kind of a process of the tree: "main" for the root, else the
    // engine's own name for a helper ("renderer", "zygote", "gpu-process",
    // "utility"), "other" where it names none.
    QString kindOf(pid_t pid) const;
    QList<pid_t> pidsOfKind(const QString &kind) const;

    // Memory by kind of process.
    QList<std::pair<QString, Memory>> memoryByKind() const;

    // User plus system time; 0 for a process that no longer exists.
    static double cpuSeconds(pid_t pid);

    // Summed over the processes alive now. Time spent by descendants that
    // have already exited is lost: the kernel only adds it to the parent's
    // cutime/cstime once the parent reaps them, and not at all for processes
    // whose parent is outside the tree.
    double cpuSeconds() const;

private:
    pid_t m_root;
};
