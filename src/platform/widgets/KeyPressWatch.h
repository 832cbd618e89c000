#pragma once

#include <QObject>

class QWidget;

// Tells of every key pressed in a widget or any widget inside it, whichever
// has the focus: a web view takes its keys in a child widget of its own, one
// that it may replace at any time.
class KeyPressWatch : public QObject
{
    Q_OBJECT
public:
    explicit KeyPressWatch(QWidget *watched);

signals:
    void pressed();

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    QWidget *m_watched;
};
