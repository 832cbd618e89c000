#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QString>

// A person's input in the window, as the DevTools protocol's Input domain
// takes it for the page, the way Chromium's own window would hand it on:
// positions in the page's CSS pixels, DOM key values and codes, Windows
// virtual-key codes, and the modifiers as a bit mask.
namespace InputEvents {

// Input.dispatchMouseEvent: `type` is mousePressed, mouseReleased or mouseMoved.
QJsonObject mouse(const QString &type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, int clickCount);
// Input.dispatchMouseEvent of type mouseWheel; `pixels` scrolled, down and
// right positive as the page counts them.
QJsonObject wheel(QPointF at, QPointF pixels, Qt::KeyboardModifiers modifiers);
// Input.dispatchKeyEvent for a key pressed (keyDown, with the text it types;
// rawKeyDown where it types none) or released (keyUp).
QJsonObject key(bool pressed, int qtKey, const QString &text, Qt::KeyboardModifiers modifiers,
                bool autoRepeat, bool keypad);

} // namespace InputEvents
