#pragma once

#include <QtGlobal>

// The desktop's active window, as the window manager tells it on X11
// (_NET_ACTIVE_WINDOW). Elsewhere no window is known and none is activated.
namespace ActiveWindow {

using Id = quint32;

// Whether the active window can be known: on an X11 desktop, not a Wayland
// one, where other programs' windows need not be X11 windows at all.
bool known();
// 0 where no window is active or nothing is known.
Id current();
// The process that owns `window`, as the window says (_NET_WM_PID); 0 if unsaid.
qint64 processOf(Id window);
// Asks the window manager to activate `window`, as a taskbar does when a
// person picks the window there.
void activate(Id window);

} // namespace ActiveWindow
