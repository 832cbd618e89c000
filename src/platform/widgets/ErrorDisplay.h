#pragma once

#include "platform/ErrorText.h"

#include <QString>

#include <exception>

// The one place errors are reported: a modal box with the error icon, one OK
// button, the application's title as caption and the message with the
// full-stop rule. Every handler runs inside guard(), so no exception ever
// unwinds through the toolkit.
class QWidget;

namespace ErrorDisplay {

// The window the box belongs to, so that it stays over that window whichever
// window is active, or none; until it is set, the active window.
void setOwner(QWidget *window);

void show(const QString &message);

void showCurrentException() noexcept;

// Runs `handler`; reports what it throws, in the box unless told otherwise.
// Returns whether it ran through.
template <typename Handler, typename Report = void (*)() noexcept>
bool guard(Handler &&handler, Report report = showCurrentException) noexcept
{
    try {
        handler();
        return true;
    } catch (...) {
        report();
        return false;
    }
}

} // namespace ErrorDisplay
