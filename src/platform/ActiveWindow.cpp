#include "platform/ActiveWindow.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace ActiveWindow {
namespace {

xcb_connection_t *x11()
{
    // A program without a window system (a core application) has no display.
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const auto *x11 =
        application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name),
                              nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Asked of the server once: the program keeps one display connection for its
// whole run, and the focus watch reads these many times a second.
xcb_atom_t activeWindowAtom(xcb_connection_t *connection)
{
    static const xcb_atom_t name = atom(connection, "_NET_ACTIVE_WINDOW");
    return name;
}

xcb_atom_t processAtom(xcb_connection_t *connection)
{
    static const xcb_atom_t name = atom(connection, "_NET_WM_PID");
    return name;
}

// The first 32-bit value of a property, 0 where the window has none.
quint32 cardinalOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                   xcb_atom_t type)
{
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, false, window, property, type, 0, 1), nullptr),
        &free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

} // namespace

bool known()
{
    return x11() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

Id current()
{
    xcb_connection_t *connection = x11();
    if (!connection)
        return 0;
    return cardinalOf(connection, rootOf(connection), activeWindowAtom(connection),
                      XCB_ATOM_WINDOW);
}

qint64 processOf(Id window)
{
    xcb_connection_t *connection = x11();
    if (!connection || !window)
        return 0;
    return cardinalOf(connection, window, processAtom(connection), XCB_ATOM_CARDINAL);
}

void activate(Id window)
{
    xcb_connection_t *connection = x11();
    if (!connection || !window)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindowAtom(connection);
    message.data.data32[0] = 2; // from a pager: the window manager's own rules let it through
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, false, rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace ActiveWindow
