#include "browsing/pane/EngineEnvironment.h"

QList<std::pair<QByteArray, QByteArray>>
browserEngineEnvironment(const QProcessEnvironment &current, bool gpuPresent)
{
    QList<std::pair<QByteArray, QByteArray>> settings;
    QByteArray flags = current.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).toLocal8Bit();
    // The engine reads the quotes as one argument holding both V8 flags.
    flags += " --js-flags=\"--jitless --no-expose-wasm\"";
    if (!gpuPresent) {
        flags += " --disable-gpu";
        // On Wayland, no client buffer integration leaves Qt drawing into
        // shared memory, as on X11 without GL.
        for (const auto &[name, value] : {std::pair("QT_XCB_GL_INTEGRATION", "none"),
                                          std::pair("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none"),
                                          std::pair("QT_QUICK_BACKEND", "software")})
            if (!current.contains(QLatin1String(name)))
                settings.append(std::pair(QByteArray(name), QByteArray(value)));
    }
    settings.append(std::pair(QByteArray("QTWEBENGINE_CHROMIUM_FLAGS"), flags.trimmed()));
    return settings;
}

bool isWarningOfNoFault(QStringView message, bool gpuPresent, QStringView platform)
{
    // Some of these end in a line break of their own.
    message = message.trimmed();
    if (message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '"))
        return true;
    if (platform == u"offscreen" && message == u"This plugin does not support propagateSizeHints()")
        return true;
    if (gpuPresent)
        return false;
    // The window system's, Qt's graphics layer's and the engine's, at the
    // engine's start, from Qt 6.4 to 6.8.
    for (const char16_t *noGraphics :
         {u"QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are "
          u"enabled",
          u"QXcbIntegration: Cannot create platform offscreen surface, neither GLX nor EGL are "
          u"enabled",
          u"No suitable graphics backend found", u"QRhiGles2: Failed to create temporary context",
          u"QRhiGles2: Failed to create context", u"Failed to create platform Vulkan instance",
          u"This plugin does not support createPlatformVulkanInstance",
          u"QVulkanInstance: Failed to initialize Vulkan", u"Unable to detect GPU vendor."})
        if (message == noGraphics)
            return true;
    // Wayland's, for the integration set to none above, and the list that
    // follows it. Any other integration that fails to load is still told.
    if (message == uR"(Failed to load client buffer integration: "none")" ||
        message.startsWith(u"Available client buffer integrations: "))
        return true;
    // With the Vulkan loader's error code.
    constexpr QStringView noVulkan = u"Failed to create Vulkan instance: ";
    if (!message.startsWith(noVulkan))
        return false;
    bool isNumber = false;
    const int code = message.sliced(noVulkan.size()).toInt(&isNumber);
    return isNumber && code < 0; // Vulkan's errors are all below 0
}
