#include "main/WindowPlatform.h"

QString preferredWindowPlatform(const QProcessEnvironment &environment,
                                const QStringList &arguments)
{
    const bool chosen = !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() ||
                        arguments.contains(u"-platform") || arguments.contains(u"--platform");
    const bool bothDisplays = !environment.value(QStringLiteral("DISPLAY")).isEmpty() &&
                              !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    return !chosen && bothDisplays ? QStringLiteral("xcb") : QString();
}
