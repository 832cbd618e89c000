#include "platform/widgets/KeyPressWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

KeyPressWatch::KeyPressWatch(QWidget *watched) : QObject(watched), m_watched(watched)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyPressWatch::eventFilter(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        if (widget == m_watched || m_watched->isAncestorOf(widget))
            emit pressed();
    }
    return false;
}
