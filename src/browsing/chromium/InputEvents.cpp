/*
 * Turns Qt mouse, wheel and key input into the parameter objects of DevTools input commands. The
 * three builders in InputEvents keep no state and send nothing, so each result depends on the
 * arguments alone and the caller passes it on. They share the helpers above them, which map Qt's
 * flags and key codes to the protocol's own numbers and names. A key takes the longest path: its
 * names and code are found first, then whether it types text, and that decides the event type and
 * the text fields.
 */
#include "browsing/chromium/InputEvents.h"

#include <QHash>

namespace {

// The protocol's bits differ from Qt's flag values, so each is mapped by hand: Control with Shift
// gives 2 | 8 = 10. Other Qt modifiers, such as the keypad's, are dropped here.
int modifierBits(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::AltModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::MetaModifier ? 4 : 0) | (modifiers & Qt::ShiftModifier ? 8 : 0);
}

QString buttonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::RightButton:
        return QStringLiteral("right");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    case Qt::BackButton:
        return QStringLiteral("back");
    case Qt::ForwardButton:
        return QStringLiteral("forward");
    // Also reached for Qt::NoButton, as in a move where no button changed.
    default:
        return QStringLiteral("none");
    }
}

// The set of buttons held, as a sum of bits: left and middle together give 1 | 4 = 5.
int buttonBits(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0) | (buttons & Qt::BackButton ? 8 : 0) |
           (buttons & Qt::ForwardButton ? 16 : 0);
}

struct KeyName
{
    const char *key;  // the DOM key value
    const char *code; // the DOM code of the key on a US layout
    int virtualKey;   // Windows's
};

// The keys that type no text of their own, and those whose text is not their name.
const QHash<int, KeyName> &namedKeys()
{
    // Built on the first call and kept, so the iterators that key() compares belong to one and the
    // same hash.
    static const QHash<int, KeyName> keys{
        {Qt::Key_Return, {"Enter", "Enter", 0x0D}},
        {Qt::Key_Enter, {"Enter", "NumpadEnter", 0x0D}},
        {Qt::Key_Tab, {"Tab", "Tab", 0x09}},
        {Qt::Key_Backtab, {"Tab", "Tab", 0x09}},
        {Qt::Key_Backspace, {"Backspace", "Backspace", 0x08}},
        {Qt::Key_Delete, {"Delete", "Delete", 0x2E}},
        {Qt::Key_Insert, {"Insert", "Insert", 0x2D}},
        {Qt::Key_Escape, {"Escape", "Escape", 0x1B}},
        {Qt::Key_Left, {"ArrowLeft", "ArrowLeft", 0x25}},
        {Qt::Key_Up, {"ArrowUp", "ArrowUp", 0x26}},
        {Qt::Key_Right, {"ArrowRight", "ArrowRight", 0x27}},
        {Qt::Key_Down, {"ArrowDown", "ArrowDown", 0x28}},
        {Qt::Key_Home, {"Home", "Home", 0x24}},
        {Qt::Key_End, {"End", "End", 0x23}},
        {Qt::Key_PageUp, {"PageUp", "PageUp", 0x21}},
        {Qt::Key_PageDown, {"PageDown", "PageDown", 0x22}},
        {Qt::Key_Space, {" ", "Space", 0x20}},
        {Qt::Key_Shift, {"Shift", "ShiftLeft", 0x10}},
        {Qt::Key_Control, {"Control", "ControlLeft", 0x11}},
        {Qt::Key_Alt, {"Alt", "AltLeft", 0x12}},
        {Qt::Key_Meta, {"Meta", "MetaLeft", 0x5B}},
        {Qt::Key_CapsLock, {"CapsLock", "CapsLock", 0x14}},
        {Qt::Key_Menu, {"ContextMenu", "ContextMenu", 0x5D}},
    };
    return keys;
}

} // namespace

namespace InputEvents {

// `button` is the one that changed, `buttons` those held: a drag with the left button can have
// "none" and 1.
QJsonObject mouse(const QString &type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, int clickCount)
{
    return {{QStringLiteral("type"), type},
            {QStringLiteral("x"), at.x()},
            {QStringLiteral("y"), at.y()},
            {QStringLiteral("button"), buttonName(button)},
            {QStringLiteral("buttons"), buttonBits(buttons)},
            {QStringLiteral("modifiers"), modifierBits(modifiers)},
            {QStringLiteral("clickCount"), clickCount}};
}

// The deltas keep their sign. The protocol scrolls down for a positive deltaY, whereas Qt's wheel
// angle is negative then.
QJsonObject wheel(QPointF at, QPointF pixels, Qt::KeyboardModifiers modifiers)
{
    return {{QStringLiteral("type"), QStringLiteral("mouseWheel")},
            {QStringLiteral("x"), at.x()},
            {QStringLiteral("y"), at.y()},
            {QStringLiteral("deltaX"), pixels.x()},
            {QStringLiteral("deltaY"), pixels.y()},
            {QStringLiteral("modifiers"), modifierBits(modifiers)}};
}

QJsonObject key(bool pressed, int qtKey, const QString &text, Qt::KeyboardModifiers modifiers,
                bool autoRepeat, bool keypad)
{
    QString keyValue;
    QString code;
    int virtualKey = 0;
    if (const auto named = namedKeys().constFind(qtKey); named != namedKeys().cend()) {
        keyValue = QString::fromLatin1(named->key);
        code = QString::fromLatin1(named->code);
        virtualKey = named->virtualKey;
    } else if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // Qt numbers the letters in a row, so Key_C gives 'C', "KeyC" and 67. The key value
        // follows the text where there is some, which keeps its case.
        const QChar letter(u'A' + (qtKey - Qt::Key_A));
        keyValue = text.isEmpty() ? QString(letter.toLower()) : text;
        code = QStringLiteral("Key") + letter;
        virtualKey = letter.unicode();
    } else if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        const QChar digit(u'0' + (qtKey - Qt::Key_0));
        keyValue = text.isEmpty() ? QString(digit) : text;
        code = (keypad ? QStringLiteral("Numpad") : QStringLiteral("Digit")) + digit;
        // The 7 of the keypad gives 0x67, that of the top row 0x37.
        virtualKey = keypad ? 0x60 + (qtKey - Qt::Key_0) : digit.unicode();
    } else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        keyValue = QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1);
        code = keyValue;
        virtualKey = 0x70 + (qtKey - Qt::Key_F1);
    } else {
        // Here the virtual key stays 0 and the code empty, as for a comma.
        keyValue = text.isEmpty() ? QStringLiteral("Unidentified") : text;
    }
    // Text typed with Control or Alt held is a shortcut, not text: the page's
    // editing takes it from the key (select all, copy, cut, paste, undo).
    const bool typesText =
        pressed && !text.isEmpty() && text.at(0).isPrint() &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Enter's text is a control character, which isPrint() refuses, so it needs a case of its own
    // to count as typing.
    const bool enter = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
    // A press without text goes out as rawKeyDown: "a" is a keyDown, Control+A a rawKeyDown with
    // modifiers 2.
    QJsonObject params{
        {QStringLiteral("type"), !pressed             ? QStringLiteral("keyUp")
                                 : typesText || enter ? QStringLiteral("keyDown")
                                                      : QStringLiteral("rawKeyDown")},
        {QStringLiteral("modifiers"), modifierBits(modifiers)},
        {QStringLiteral("key"), keyValue},
        {QStringLiteral("windowsVirtualKeyCode"), virtualKey},
        {QStringLiteral("autoRepeat"), autoRepeat},
        {QStringLiteral("isKeypad"), keypad},
    };
    if (!code.isEmpty())
        params.insert(QStringLiteral("code"), code);
    if (typesText) {
        params.insert(QStringLiteral("text"), text);
        params.insert(QStringLiteral("unmodifiedText"), text);
    } else if (pressed && enter) {
        // Sent whatever modifiers are held, unlike other text; a release carries none.
        params.insert(QStringLiteral("text"), QStringLiteral("\r"));
        params.insert(QStringLiteral("unmodifiedText"), QStringLiteral("\r"));
    }
    return params;
}

} // namespace InputEvents
