#pragma once

#include <QLabel>

// A picture of a widget, shown over it in its place while what it shows is
// paused. It follows the pointer, so that the window's input watch hears a
// person move it over the picture.
class StillPicture : public QLabel
{
    Q_OBJECT
public:
    // Covers `covered` with a picture of it, as it is now.
    explicit StillPicture(QWidget *covered);

protected:
    // The page's own menu comes once it is back, not the pane's for a picture.
    void contextMenuEvent(QContextMenuEvent *event) override;
};
