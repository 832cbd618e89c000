#pragma once

#include "platform/ProcessTree.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// Debian's Chromium showing one page, as a yardstick for what a page costs in
// a stock browser: headless, or in a window on the display in DISPLAY. Its
// output is discarded.
class ChromiumBaseline
{
public:
    ChromiumBaseline() = default;
    ~ChromiumBaseline();
    ChromiumBaseline(const ChromiumBaseline &) = delete;
    ChromiumBaseline &operator=(const ChromiumBaseline &) = delete;

    // Empty where Chromium is not installed.
    static QString executable();

    // False when the browser did not start within 10 s.
    bool start(const QUrl &url, bool headless = true);

    // 0 before start() and after the browser has exited.
    pid_t pid() const;
    ProcessTree::Memory memory() const;

private:
    // A fresh profile per run, so nothing cached by an earlier run or by the
    // user's own browser makes the figures look better than they are.
    QTemporaryDir m_profile;
    QProcess m_process;
};
