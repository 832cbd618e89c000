#pragma once

#include "main/Unit1.h"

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

    BrowserPane *pane() const;
    void start();
    void stop();
};
