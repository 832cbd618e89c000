#include "history/HistoryReader.h"

#include "history/HistoryFile.h"
#include "platform/RegularFile.h"

#include <QFile>

namespace {

// Far more than the history keeps (twice its size limit): a file grown past
// it by hand is read from its end.
constexpr qint64 readLimit = 4 * HistoryFile::defaultSizeLimit;

// What a regular file holds, its last readLimit bytes at most, from a line's
// start; nothing for anything else (see openRegularFile()).
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!openRegularFile(file))
        return {};
    if (file.size() <= readLimit)
        return file.readAll();
    file.seek(file.size() - readLimit);
    const QByteArray tail = file.read(readLimit);
    return tail.mid(tail.indexOf('\n') + 1);
}

// The lines of `content`, last first.
template <typename Visit> void eachLineBackwards(const QByteArray &content, Visit visit)
{
    qsizetype end = content.size();
    while (end > 0) {
        // From -1 on, lastIndexOf() would count from the end.
        const qsizetype start = end >= 2 ? content.lastIndexOf('\n', end - 2) + 1 : 0;
        if (!visit(QByteArrayView(content).sliced(start, end - start)))
            return;
        end = start;
    }
}

} // namespace

HistoryView readHistory(const QString &path, int latestCount, QDate today)
{
    HistoryView view;
    // Today's lines start with its date, so they are counted without being read whole.
    const QByteArray todayPrefix = today.toString(Qt::ISODate).toUtf8() + ' ';
    bool pastToday = false;
    for (const QString &file : {path, path + QStringLiteral(".1")}) {
        const QByteArray content = contentOf(file);
        eachLineBackwards(content, [&](QByteArrayView line) {
            if (line.startsWith(HistoryEntry::columnNames().first(5)))
                return true;
            const bool wanted = view.latest.size() < latestCount;
            if (!wanted && pastToday && view.loginLastLost.isValid())
                return false;
            const bool lost = line.trimmed().endsWith("\tlost");
            if (!wanted && pastToday && !lost)
                return true;
            // A line that cannot be read (one torn by a crash, say) is neither
            // a row nor counted, nor the end of today's lines.
            const std::optional<HistoryEntry> entry = HistoryEntry::fromLine(line);
            if (!entry)
                return true;
            pastToday = pastToday || !line.startsWith(todayPrefix);
            if (!wanted && pastToday && !lost)
                return true;
            if (wanted)
                view.latest.append(*entry);
            if (!pastToday) {
                ++view.openedToday;
                if (entry->outcome != LoadOutcome::Kind::Finished)
                    ++view.failedToday;
            }
            if (lost && !view.loginLastLost.isValid())
                view.loginLastLost = entry->at;
            return true;
        });
    }
    return view;
}
