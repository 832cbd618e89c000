#include "browsing/pane/StillPicture.h"

#include <QEvent>

StillPicture::StillPicture(QWidget *covered) : QLabel(covered)
{
    setPixmap(covered->grab());
    setGeometry(covered->rect());
    setMouseTracking(true);
    show();
    raise();
}

bool StillPicture::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        emit touched();
        break;
    case QEvent::ContextMenu:
        return true; // the page's own menu comes once it is back, not the pane's for a picture
    default:
        break;
    }
    return QLabel::event(event);
}
