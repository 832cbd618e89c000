#include "main/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Places the window by the usual outer size, and once more when the window
// system reports a frame of another size.
class FirstShowCentring : public QObject
{
public:
    explicit FirstShowCentring(QWidget &window) : QObject(&window), m_window(window)
    {
        window.move(centredOnVirtualDesktop(usualOuterSize));
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Move && event->type() != QEvent::Resize)
            return false;
        const QMargins frame =
            m_window.windowHandle() ? m_window.windowHandle()->frameMargins() : QMargins();
        if (frame.isNull())
            return false;
        const QSize outer = m_window.size().grownBy(frame);
        m_window.removeEventFilter(this);
        if (outer != usualOuterSize)
            m_window.move(centredOnVirtualDesktop(outer));
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

QPoint centredOnVirtualDesktop(QSize outer)
{
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    return {std::max(0, (desktop.width() - outer.width()) / 2),
            std::max(0, (desktop.height() - outer.height()) / 2)};
}

void centreAtFirstShow(QWidget &window)
{
    new FirstShowCentring(window);
}
