#include "main/ChromiumView.h"

#include "browsing/chromium/ChromiumEngine.h"
#include "browsing/chromium/InputEvents.h"

#include <QActionGroup>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>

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
    connect(&engine->personInPage(), &PersonInPage::pointerShapeChanged, this,
            &ChromiumView::showPointerShape);
    connect(&engine->personInPage(), &PersonInPage::listOpened, this, &ChromiumView::showList);
    connect(&engine->personInPage(), &PersonInPage::caretMoved, this, [this](const QRect &box) {
        m_caret = box;
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    });
    connect(&engine->personInPage(), &PersonInPage::fileChooserOpened, this,
            &ChromiumView::askForFiles);
}

void ChromiumView::showList(QPointF at, const QStringList &options, const QList<bool> &disabled,
                            int current)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("list"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(80);
    auto *choices = new QActionGroup(menu);
    for (int index = 0; index < options.size(); ++index) {
        QAction *option = choices->addAction(options.at(index));
        option->setCheckable(true);
        option->setChecked(index == current);
        option->setEnabled(!disabled.value(index));
        connect(option, &QAction::triggered, &m_engine->personInPage(),
                [person = &m_engine->personInPage(), index] { person->chooseInList(index); });
    }
    menu->addActions(choices->actions());
    menu->popup(mapToGlobal(at.toPoint()), choices->actions().value(current));
}

void ChromiumView::askForFiles(int backendNodeId, bool multiple)
{
    auto *dialog = new QFileDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::filesSelected, &m_engine->personInPage(),
            [person = &m_engine->personInPage(), backendNodeId](const QStringList &paths) {
                person->chooseFiles(backendNodeId, paths);
            });
    dialog->open();
}

void ChromiumView::showPointerShape(const QString &cssCursor)
{
    static const QHash<QString, Qt::CursorShape> shapes{
        {QStringLiteral("pointer"), Qt::PointingHandCursor},
        {QStringLiteral("text"), Qt::IBeamCursor},
        {QStringLiteral("vertical-text"), Qt::IBeamCursor},
        {QStringLiteral("wait"), Qt::WaitCursor},
        {QStringLiteral("progress"), Qt::BusyCursor},
        {QStringLiteral("help"), Qt::WhatsThisCursor},
        {QStringLiteral("crosshair"), Qt::CrossCursor},
        {QStringLiteral("move"), Qt::SizeAllCursor},
        {QStringLiteral("not-allowed"), Qt::ForbiddenCursor},
        {QStringLiteral("grab"), Qt::OpenHandCursor},
        {QStringLiteral("grabbing"), Qt::ClosedHandCursor},
        {QStringLiteral("ew-resize"), Qt::SizeHorCursor},
        {QStringLiteral("col-resize"), Qt::SplitHCursor},
        {QStringLiteral("ns-resize"), Qt::SizeVerCursor},
        {QStringLiteral("row-resize"), Qt::SplitVCursor},
        {QStringLiteral("none"), Qt::BlankCursor},
    };
    setCursor(shapes.value(cssCursor, Qt::ArrowCursor));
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
    m_engine->personInPage().input(QStringLiteral("Input.dispatchMouseEvent"),
                                   InputEvents::mouse(type, event->position(), event->button(),
                                                      event->buttons(), event->modifiers(),
                                                      clickCount));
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
    m_engine->personInPage().input(
        QStringLiteral("Input.dispatchMouseEvent"),
        InputEvents::wheel(event->position(), -pixels, event->modifiers()));
    event->accept();
}

void ChromiumView::sendKey(bool pressed, QKeyEvent *event)
{
    m_engine->personInPage().input(QStringLiteral("Input.dispatchKeyEvent"),
                                   InputEvents::key(pressed, event->key(), event->text(),
                                                    event->modifiers(), event->isAutoRepeat(),
                                                    event->modifiers() & Qt::KeypadModifier));
}

void ChromiumView::keyPressEvent(QKeyEvent *event)
{
    // Chromium headless has a clipboard of its own: the window's goes in
    // as text typed, and what is copied or cut comes out of the page.
    if (event->matches(QKeySequence::Paste)) {
        const QString text = QGuiApplication::clipboard()->text();
        if (!text.isEmpty())
            m_engine->personInPage().input(QStringLiteral("Input.insertText"),
                                           {{QStringLiteral("text"), text}});
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))
        m_engine->personInPage().selectedText([](const QString &text) {
            if (!text.isEmpty())
                QGuiApplication::clipboard()->setText(text);
        });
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
        m_engine->personInPage().input(QStringLiteral("Input.insertText"),
                                       {{QStringLiteral("text"), event->commitString()}});
    } else {
        const QString preedit = event->preeditString();
        m_engine->personInPage().input(QStringLiteral("Input.imeSetComposition"),
                                       {{QStringLiteral("text"), preedit},
                                        {QStringLiteral("selectionStart"), int(preedit.size())},
                                        {QStringLiteral("selectionEnd"), int(preedit.size())}});
    }
    event->accept();
}

void ChromiumView::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    PersonInPage *person = &m_engine->personInPage();
    connect(menu->addAction(tr("后退")), &QAction::triggered, person,
            [person] { person->goInHistory(-1); });
    connect(menu->addAction(tr("前进")), &QAction::triggered, person,
            [person] { person->goInHistory(1); });
    connect(menu->addAction(tr("重新加载")), &QAction::triggered, person, &PersonInPage::reload);
    menu->popup(event->globalPos());
}

QVariant ChromiumView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method puts its candidates below this.
    if (query == Qt::ImCursorRectangle)
        return m_caret.isValid() ? m_caret : QRect(0, 0, 1, height() / 20);
    if (query == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(query);
}

bool ChromiumView::focusNextPrevChild(bool next)
{
    // Asked of the page first: the key goes to it, or the focus leaves it.
    m_engine->personInPage().pageFocusAtItsEnd(next, [view = QPointer(this), next](bool atEnd) {
        if (!view)
            return;
        if (atEnd)
            view->QWidget::focusNextPrevChild(next);
        else
            view->sendTab(next);
    });
    return true;
}

void ChromiumView::sendTab(bool forward)
{
    const Qt::KeyboardModifiers modifiers = forward ? Qt::NoModifier : Qt::ShiftModifier;
    for (const bool pressed : {true, false})
        m_engine->personInPage().input(
            QStringLiteral("Input.dispatchKeyEvent"),
            InputEvents::key(pressed, Qt::Key_Tab, {}, modifiers, false, false));
}

void ChromiumView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Tabbed into from the window's boxes: to the page's first element, or
    // its last going back, as a browser goes into its page.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_engine->personInPage().focusPageEdge(event->reason() == Qt::TabFocusReason);
}
