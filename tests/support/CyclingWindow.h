#pragma once

#include "main/Unit1.h"
#include "support/WindowDriver.h"

class BrowserPane;
class LocalHttpServer;

// The real main window, shown, its list holding local pages (paths on the
// server; other entries as they are) and both pauses set, driven through its
// own buttons.
class CyclingWindow : public TForm1
{
public:
    CyclingWindow(const LocalHttpServer &server, const QStringList &paths,
                  const QString &pauseSeconds);

    const WindowDriver &driver() const { return m_driver; }
    BrowserPane *pane() const { return m_driver.pane(); }
    void start() { m_driver.start(); }
    void stop() { m_driver.stop(); }

private:
    WindowDriver m_driver{*this};
};
