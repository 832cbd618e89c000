#pragma once

#include "platform/ActiveWindow.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

// Gives the keyboard focus back to the window that had it when the browser
// opened a window of its own. A window manager hands each new window the
// focus, and Chromium has no way to open one without it; what a person types
// meanwhile in another program must not go into a forum page.
class FocusReturn : public QObject
{
    Q_OBJECT
public:
    explicit FocusReturn(QObject *parent = nullptr);

    // Watches, for as long as a browser may take to show its window, for a
    // window of process `pid` to become the active one.
    void expectWindowOf(qint64 pid);
    // A person asked for the browser's window: it keeps the focus.
    void cancel() { m_watch.stop(); }

private:
    void check();

    QTimer m_watch;
    QDeadlineTimer m_watchEnds;
    ActiveWindow::Id m_before = 0;
    qint64 m_pid = 0;
};
