/*
 * Checks which Qt platform the program asks for: xcb when both displays are set and the user has
 * chosen nothing, otherwise an empty name, which leaves the choice as it is. Each row supplies its
 * own environment and arguments, so the session running the test has no influence.
 */
#include "main/WindowPlatform.h"

#include <QTest>

class TestWindowPlatform : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
};

void TestWindowPlatform::choice_data()
{
    // name=value pairs of the environment, the arguments, the platform asked for
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::newRow("both displays: X11")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"} << QStringList() << "xcb";
    QTest::newRow("Wayland alone: Qt's choice")
        << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList() << "";
    QTest::newRow("X11 alone: Qt's choice") << QStringList{"DISPLAY=:0"} << QStringList() << "";
    QTest::newRow("empty DISPLAY is none")
        << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=wayland-0"} << QStringList() << "";
    QTest::newRow("the user's QT_QPA_PLATFORM stands")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=wayland"}
        << QStringList() << "";
    QTest::newRow("the user's -platform stands")
        << QStringList{"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"}
        << QStringList{"forumkeeper", "-platform", "wayland"} << "";
}

void TestWindowPlatform::choice()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    // Starts empty, without the variables of the test's own process.
    QProcessEnvironment given;
    // Cut at the first '=', so "DISPLAY=" inserts the variable with an empty value, which differs
    // from leaving it out.
    for (const QString &pair : environment)
        given.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QTEST(preferredWindowPlatform(given, arguments), "platform");
}

QTEST_APPLESS_MAIN(TestWindowPlatform)
#include "tst_WindowPlatform.moc"
