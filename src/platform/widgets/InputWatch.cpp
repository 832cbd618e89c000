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
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress;
    const bool button = type == QEvent::MouseButtonPress || type == QEvent::TouchBegin;
    if (!(key || button) || !receiver->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(receiver);
    if (widget != m_watched && !m_watched->isAncestorOf(widget))
        return false;
    if (key)
        emit keyPressed();
    else
        emit buttonPressed();
    return false;
}
