#include "platform/widgets/InputWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

InputWatch::InputWatch(QWidget *watched) : QObject(watched), m_watched(watched)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool InputWatch::eventFilter(QObject *receiver, QEvent *event)
{
    // Only what comes from the user: the engine sends key events of its own
    // to objects it is taking apart, which must not be touched.
    if (!event->spontaneous())
        return false;
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress;
    const bool button = type == QEvent::MouseButtonPress || type == QEvent::TouchBegin;
    const bool pointer = type == QEvent::MouseMove || type == QEvent::Wheel;
    if (!(key || button || pointer) || !receiver->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(receiver);
    if (widget != m_watched && !m_watched->isAncestorOf(widget))
        return false;
    if (key)
        emit keyPressed();
    else if (button)
        emit buttonPressed();
    else
        emit pointerMoved();
    return false;
}
