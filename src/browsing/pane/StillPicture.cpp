/*
 * Lays a picture of a widget over it as a child label, grabbed before the label shows.
 */
#include "browsing/pane/StillPicture.h"

#include <QContextMenuEvent>

StillPicture::StillPicture(QWidget *covered) : QLabel(covered)
{
    setPixmap(covered->grab());
    setGeometry(covered->rect());
    setMouseTracking(true);
    show();
    raise();
}

void StillPicture::contextMenuEvent(QContextMenuEvent *event)
{
    // Ignored, the event would go on to the covered parent.
    event->accept();
}
