/*
 * Checks that a window is centred on the virtual desktop by the size of its frame, and that one
 * larger than the desktop starts at its corner.
 */
#include "main/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void centresTheOuterSize();
    void windowLargerThanTheDesktopStartsAtTheCorner();
};

void TestWindowPlacement::centresTheOuterSize()
{
    // By the frame's size, not the client area's.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QWidget window;
    window.resize(688, 494);
    centreAtFirstShow(window);
    window.show();
    // The frame's size is known only after the window system has put the window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect frame = window.frameGeometry();
    QVERIFY(frame.size() != window.size()); // the platform reports a frame
    QCOMPARE(frame.topLeft(), QPoint((desktop.width() - frame.width()) / 2,
                                     (desktop.height() - frame.height()) / 2));
}

void TestWindowPlacement::windowLargerThanTheDesktopStartsAtTheCorner()
{
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QCOMPARE(centredOnVirtualDesktop(desktop + QSize(1, 1)), QPoint(0, 0));
    // Half of what is left over, rounded down: 10 / 2 = 5 and 7 / 2 = 3.
    QCOMPARE(centredOnVirtualDesktop(desktop - QSize(10, 7)), QPoint(5, 3));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
