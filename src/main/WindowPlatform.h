#pragma once

#include <QProcessEnvironment>
#include <QStringList>

// Where both an X server and a Wayland compositor are there (a GNOME or KDE
// session on Wayland runs XWayland beside it), the window runs on X11: its
// place, the session manager's save at log-off and the window icon work there,
// and Qt's Wayland platform has none of them. A platform the user chose, by
// QT_QPA_PLATFORM or -platform, always stands. Returns the platform to ask Qt
// for, or an empty string to leave Qt's own choice.
QString preferredWindowPlatform(const QProcessEnvironment &environment,
                                const QStringList &arguments);
