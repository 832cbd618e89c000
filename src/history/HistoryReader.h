#pragma once

#include "history/HistoryEntry.h"

#include <QDate>
#include <QList>

// What the history window shows: the last openings, newest first, read from
// the history file and, where it holds fewer, the one it replaced.
struct HistoryView
{
    QList<HistoryEntry> latest;
    int openedToday = 0;
    int failedToday = 0;     // failed or given up
    QDateTime loginLastLost; // invalid where no opening found it lost
};

HistoryView readHistory(const QString &path, int latestCount = 1000,
                        QDate today = QDate::currentDate());
