#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

// The window's outer size, frame and caption bar included, as long as the
// window system has not told its frame (on X11, only once it is mapped).
inline constexpr QSize usualOuterSize(696, 528);

// Where a window of this outer size stands centred on the virtual desktop,
// never above or left of its top-left corner.
QPoint centredOnVirtualDesktop(QSize outer);

// Places the window centred by its outer size now, and once more when the
// window system reports a frame of another size than was assumed.
void centreAtFirstShow(QWidget &window);
