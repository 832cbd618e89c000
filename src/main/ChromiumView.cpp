#include "main/ChromiumView.h"

#include "browsing/chromium/ChromiumEngine.h"
#include "browsing/chromium/InputEvents.h"

#include <QKeyEvent>
#include <QPainter>

ChromiumView::ChromiumView(ChromiumEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true); // hover effects and link pointers as in a browser
    connect(&engine->screencast(), &Screencast::frame, this, [this](const QImage &frame) {
        m_frame = frame;
        update();
    });
}

void ChromiumView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_frame.isNull())
        painter.drawImage(QPointF(0, 0), m_frame);
}

void ChromiumView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_engine->screencast().setViewSize(size(), devicePixelRatioF());
}

void ChromiumView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    window()->installEventFilter(this); // for its minimising
    updateShown();
}

void ChromiumView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateShown();
}

bool ChromiumView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        updateShown();
    return QWidget::eventFilter(watched, event);
}

void ChromiumView::updateShown()
{
    // A minimised window shows nothing: no frame is worth its cost then.
    m_engine->screencast().setShown(isVisible() && !window()->isMinimized());
}

void ChromiumView::sendMouse(const QString &type, QMouseEvent *event, int clickCount)
{
    m_engine->personInput(QStringLiteral("Input.dispatchMouseEvent"),
                          InputEvents::mouse(type, event->position(), event->button(),
                                             event->buttons(), event->modifiers(), clickCount));
}

void ChromiumView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_clickCount = 1;
    sendMouse(QStringLiteral("mousePressed"), event, m_clickCount);
}

void ChromiumView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt tells the second press of a double click as this; the page counts it.
    m_clickCount = 2;
    sendMouse(QStringLiteral("mousePressed"), event, m_clickCount);
}

void ChromiumView::mouseReleaseEvent(QMouseEvent *event)
{
    sendMouse(QStringLiteral("mouseReleased"), event, m_clickCount);
}

void ChromiumView::mouseMoveEvent(QMouseEvent *event)
{
    sendMouse(QStringLiteral("mouseMoved"), event, 0);
}

void ChromiumView::wheelEvent(QWheelEvent *event)
{
    // A touchpad tells pixels; a wheel tells eighths of a degree, 15 degrees
    // a notch, which Chromium scrolls by 100 pixels on Linux.
    QPointF pixels = event->pixelDelta();
    if (pixels.isNull())
        pixels = QPointF(event->angleDelta()) / 120.0 * 100.0;
    m_engine->personInput(QStringLiteral("Input.dispatchMouseEvent"),
                          InputEvents::wheel(event->position(), -pixels, event->modifiers()));
    event->accept();
}

void ChromiumView::sendKey(bool pressed, QKeyEvent *event)
{
    m_engine->personInput(QStringLiteral("Input.dispatchKeyEvent"),
                          InputEvents::key(pressed, event->key(), event->text(), event->modifiers(),
                                           event->isAutoRepeat(),
                                           event->modifiers() & Qt::KeypadModifier));
}

void ChromiumView::keyPressEvent(QKeyEvent *event)
{
    sendKey(true, event);
}

void ChromiumView::keyReleaseEvent(QKeyEvent *event)
{
    sendKey(false, event);
}

void ChromiumView::inputMethodEvent(QInputMethodEvent *event)
{
    // The input method's text in the making shows in the page's field, as
    // the page's own composition; what it commits replaces it there.
    if (!event->commitString().isEmpty()) {
        m_engine->personInput(QStringLiteral("Input.insertText"),
                              {{QStringLiteral("text"), event->commitString()}});
    } else {
        const QString preedit = event->preeditString();
        m_engine->personInput(QStringLiteral("Input.imeSetComposition"),
                              {{QStringLiteral("text"), preedit},
                               {QStringLiteral("selectionStart"), int(preedit.size())},
                               {QStringLiteral("selectionEnd"), int(preedit.size())}});
    }
    event->accept();
}

bool ChromiumView::focusNextPrevChild(bool)
{
    return false;
}
