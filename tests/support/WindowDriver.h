#pragma once

#include <QString>
#include <QStringList>

class BrowserPane;
class IntervalTimer;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TForm1;
class WrappedTextEdit;

// Reaches the main window's controls by what they are for, so that tests and
// benchmarks need not know the window's own names for them. A control that is
// missing ends the run with a message naming it.
class WindowDriver
{
public:
    explicit WindowDriver(const TForm1 &window) : m_window(window) {}

    QGroupBox *addressGroup() const;
    QLineEdit *addressBox() const;
    QGroupBox *listGroup() const;
    WrappedTextEdit *listBox() const;
    QLineEdit *loopTimeBox() const;
    QLineEdit *listIntervalBox() const;
    QPushButton *openButton() const;
    QPushButton *startButton() const;
    QPushButton *stopButton() const;
    BrowserPane *pane() const;
    QLabel *statusLine() const;
    IntervalTimer *timer() const;

    void setList(const QStringList &lines) const;
    void setPauses(const QString &loopTime, const QString &listInterval) const;
    void start() const;
    void stop() const;

private:
    template <typename T> T *control(const char *name, const char *role) const;

    const TForm1 &m_window;
};
