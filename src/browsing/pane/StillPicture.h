#pragma once

#include <QLabel>

// A picture of a widget, shown over it in its place while what it shows is
// paused; tells when a person's pointer comes over it or turns its wheel,
// before any click.
class StillPicture : public QLabel
{
    Q_OBJECT
public:
    // Covers `covered` with a picture of it, as it is now.
    explicit StillPicture(QWidget *covered);

signals:
    void touched();

protected:
    bool event(QEvent *event) override;
};
