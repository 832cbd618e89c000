#pragma once

#include "main/Unit1.h"
#include "support/TestEngine.h"
#include "support/WindowDriver.h"

class BrowserPane;
class LocalHttpServer;

// The real main window, shown, its list holding local pages (paths on the
// server; other entries as they are) and both pauses set, driven through its
// own buttons; on the engine the test runs on unless told another.
class CyclingWindow : public TForm1
{
public:
    CyclingWindow(const LocalHttpServer &server, const QStringList &paths,
                  const QString &pauseSeconds, EngineChoice engine = testEngine());

    const WindowDriver &driver() const { return m_driver; }
    // Null where an engine other than the pane shows the pages.
    BrowserPane *pane() const;
    void start() { m_driver.start(); }
    void stop() { m_driver.stop(); }

private:
    WindowDriver m_driver{*this};
};
