#pragma once

#include <QImage>
#include <QWidget>

class ChromiumEngine;

// Where Chromium's pages are shown in the window, in the pane's place: the
// frames Chromium draws headless come in (Screencast), a person's mouse,
// wheel, keys and input method go out to the page (ChromiumEngine::personInput()).
// The page is drawn at this view's size and the screen's scale, and only
// while the view can be seen.
class ChromiumView : public QWidget
{
    Q_OBJECT
public:
    ChromiumView(ChromiumEngine *engine, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // The pane's menu: 后退, 前进, 重新加载.
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Tab and Backtab move within the page, and out of it past its last
    // (or first) element, as in the pane.
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void sendMouse(const QString &type, QMouseEvent *event, int clickCount);
    void sendKey(bool pressed, QKeyEvent *event);
    void sendTab(bool forward);
    void showPointerShape(const QString &cssCursor);
    void showList(QPointF at, const QStringList &options, const QList<bool> &disabled, int current);
    void askForFiles(int backendNodeId, bool multiple);
    void updateShown();

    ChromiumEngine *m_engine;
    QImage m_frame;
    int m_clickCount = 1; // of the button last pressed
    QRect m_caret;        // in the page, as it told it last
};
