#include "support/WindowDriver.h"

#include "browsing/pane/BrowserPane.h"
#include "main/Unit1.h"
#include "platform/IntervalTimer.h"
#include "platform/widgets/WrappedTextEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

template <typename T> T *WindowDriver::control(const char *name, const char *role) const
{
    auto *found = m_window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the main window has no %s (a %s named %s)", role, T::staticMetaObject.className(),
               name);
    return found;
}

QGroupBox *WindowDriver::addressGroup() const
{
    return control<QGroupBox>("GroupBox1", "address group");
}

QGroupBox *WindowDriver::listGroup() const
{
    return control<QGroupBox>("GroupBox2", "list group");
}

QLineEdit *WindowDriver::addressBox() const
{
    return control<QLineEdit>("Edit1", "address box");
}

WrappedTextEdit *WindowDriver::listBox() const
{
    return control<WrappedTextEdit>("Memo1", "list box");
}

QLineEdit *WindowDriver::loopTimeBox() const
{
    return control<QLineEdit>("Edit2", "loop time box");
}

QLineEdit *WindowDriver::listIntervalBox() const
{
    return control<QLineEdit>("Edit3", "list interval box");
}

QPushButton *WindowDriver::openButton() const
{
    return control<QPushButton>("Button1", "Open button");
}

QPushButton *WindowDriver::startButton() const
{
    return control<QPushButton>("Button2", "Start button");
}

QPushButton *WindowDriver::stopButton() const
{
    return control<QPushButton>("Button3", "Stop button");
}

BrowserPane *WindowDriver::pane() const
{
    return control<BrowserPane>("CWB1", "browser pane");
}

QLabel *WindowDriver::statusLine() const
{
    return control<QLabel>("statusLine", "status line");
}

IntervalTimer *WindowDriver::timer() const
{
    return control<IntervalTimer>("Timer1", "cycle timer");
}

void WindowDriver::setList(const QStringList &lines) const
{
    listBox()->setPlainText(lines.join(u'\n'));
}

void WindowDriver::setPauses(const QString &loopTime, const QString &listInterval) const
{
    loopTimeBox()->setText(loopTime);
    listIntervalBox()->setText(listInterval);
}

void WindowDriver::start() const
{
    startButton()->click();
}

void WindowDriver::stop() const
{
    stopButton()->click();
}
