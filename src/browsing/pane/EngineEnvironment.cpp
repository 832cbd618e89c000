#include "browsing/pane/EngineEnvironment.h"

QList<std::pair<QByteArray, QByteArray>>
browserEngineEnvironment(const QProcessEnvironment &current, bool gpuPresent)
{
    QList<std::pair<QByteArray, QByteArray>> settings;
    QByteArray flags = current.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).toLocal8Bit();
    flags += " --js-flags=--jitless";
    if (!gpuPresent) {
        flags += " --disable-gpu";
        // On Wayland, no client buffer integration leaves Qt drawing into
        // shared memory, as on X11 without GL (it says so once on the console).
        for (const auto &[name, value] : {std::pair("QT_XCB_GL_INTEGRATION", "none"),
                                          std::pair("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none"),
                                          std::pair("QT_QUICK_BACKEND", "software")})
            if (!current.contains(QLatin1String(name)))
                settings.append(std::pair(QByteArray(name), QByteArray(value)));
    }
    settings.append(std::pair(QByteArray("QTWEBENGINE_CHROMIUM_FLAGS"), flags.trimmed()));
    return settings;
}
