#pragma once

#include <QObject>

class QWidget;

// Tells of every key and every mouse button or touch pressed in a widget or
// any widget inside it, whichever has the focus: a web view takes its input
// in a child widget of its own, one that it may replace at any time.
class InputWatch : public QObject
{
    Q_OBJECT
public:
    explicit InputWatch(QWidget *watched);

signals:
    void keyPressed();
    void buttonPressed(); // a mouse button or a touch
    void pointerMoved();  // the mouse moved over it, or its wheel turned

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    QWidget *m_watched;
};
