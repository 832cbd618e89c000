#include "platform/ProcessTree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>

#include <algorithm>

namespace {

QByteArray readProcFile(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The fields of /proc/<pid>/stat from the state (field 3) on. The command name
// before it is in parentheses and may itself contain spaces and parentheses,
// so only the text after the last ')' can be split safely.
QList<QByteArray> statFieldsAfterName(pid_t pid)
{
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    return stat.mid(nameEnd + 1).simplified().split(' ');
}

// Field n of /proc/<pid>/stat (counting from 1, as proc(5) does), taken from
// the list statFieldsAfterName() gives.
QByteArray statField(const QList<QByteArray> &fields, int n)
{
    const int index = n - 3;
    return index < fields.size() ? fields.at(index) : QByteArray();
}

qint64 kibValue(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

ProcessTree::ProcessTree(pid_t root) : m_root(root) {}

QList<pid_t> ProcessTree::pids() const
{
    QHash<pid_t, QList<pid_t>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        bool hasParent = false;
        const pid_t parent = statField(statFieldsAfterName(pid), 4).toInt(&hasParent);
        if (hasParent)
            children[parent].append(pid);
    }

    QList<pid_t> tree{m_root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree.append(children.value(tree.at(i)));
    return tree;
}

ProcessTree::Memory ProcessTree::memory() const
{
    Memory total{0, 0, 0};
    for (pid_t pid : pids())
        total += memoryOf(pid);
    return total;
}

QString ProcessTree::kindOf(pid_t pid) const
{
    if (pid == m_root)
        return QStringLiteral("main");
    // A helper's kind is in its command line ("--type=renderer"). Browsers
    // may rewrite the command line into one string, so it is searched, not
    // split. A renderer forked from a zygote keeps the zygote's command line;
    // it is told by its parent.
    const auto typeOf = [](pid_t process) {
        const QByteArray line = readProcFile(process, "cmdline").replace('\0', ' ');
        const qsizetype at = line.indexOf("--type=");
        if (at < 0)
            return QString();
        const qsizetype end = line.indexOf(' ', at);
        return QString::fromLatin1(line.mid(at + 7, end < 0 ? -1 : end - at - 7));
    };
    const QString kind = typeOf(pid);
    if (kind == u"zygote" && typeOf(statField(statFieldsAfterName(pid), 4).toInt()) == u"zygote")
        return QStringLiteral("renderer");
    return kind.isEmpty() ? QStringLiteral("other") : kind;
}

QList<pid_t> ProcessTree::pidsOfKind(const QString &kind) const
{
    QList<pid_t> found;
    for (pid_t pid : pids())
        if (kindOf(pid) == kind)
            found << pid;
    return found;
}

QList<std::pair<QString, ProcessTree::Memory>> ProcessTree::memoryByKind() const
{
    QList<std::pair<QString, Memory>> kinds;
    for (pid_t pid : pids()) {
        const QString kind = kindOf(pid);
        auto entry = std::find_if(kinds.begin(), kinds.end(),
                                  [&kind](const auto &known) { return known.first == kind; });
        if (entry == kinds.end())
            entry = kinds.insert(kinds.end(), {kind, Memory{0, 0, 0}});
        entry->second += memoryOf(pid);
    }
    return kinds;
}

ProcessTree::Memory ProcessTree::memoryOf(pid_t pid)
{
    const QByteArray rollup = readProcFile(pid, "smaps_rollup");
    qint64 rss = kibValue(rollup, "Rss:");
    qint64 pss = kibValue(rollup, "Pss:");
    // smaps_rollup needs ptrace access, which processes that made
    // themselves undumpable (sandboxed helpers) refuse; status is
    // readable by anyone but has no Pss.
    if (rss < 0) {
        rss = kibValue(readProcFile(pid, "status"), "VmRSS:");
        pss = 0;
    }
    if (rss < 0)
        return {0, 0, 0};
    return {rss, qMax<qint64>(pss, 0), 1, qMax<qint64>(kibValue(rollup, "Private_Dirty:"), 0)};
}

qint64 ProcessTree::residentKiB(pid_t pid)
{
    // statm counts pages, without the walk of every mapping smaps_rollup takes.
    const QList<QByteArray> pages = readProcFile(pid, "statm").split(' ');
    return pages.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

double ProcessTree::cpuSeconds(pid_t pid)
{
    const QList<QByteArray> fields = statFieldsAfterName(pid);
    const qint64 ticks = statField(fields, 14).toLongLong() + statField(fields, 15).toLongLong();
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

double ProcessTree::cpuSeconds() const
{
    double seconds = 0;
    for (pid_t pid : pids())
        seconds += cpuSeconds(pid);
    return seconds;
}
