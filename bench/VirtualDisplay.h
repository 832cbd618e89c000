#pragma once

#include <QString>

// A real X server for a benchmark: Xvfb with a small window manager (openbox),
// as users run the tool on an X desktop, not on Qt's offscreen platform. The
// program is pointed at it through DISPLAY and QT_QPA_PLATFORM, so it must be
// started before the application object. Both end with this object.
class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // False, with the reason on stderr, when Xvfb or openbox cannot be started.
    bool start();
    QString name() const { return m_name; }

private:
    QString m_name;
};
