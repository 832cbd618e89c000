/*
 * Checks the JSON parameters that InputEvents builds for key, mouse and wheel input against exact
 * expected text, with no browser running. Key cases are table rows: the _data method fills the
 * columns, and Qt Test then runs the test method once for each row, which builds a press and a
 * release from the same input. Mouse and wheel have one fixed case each. The expected strings are
 * compact JSON with member names in alphabetical order, because QJsonObject keeps its keys sorted,
 * so a new expectation must follow that order.
 */
#include "browsing/chromium/InputEvents.h"

#include <QJsonDocument>
#include <QTest>

// A person's keys, as the page is to get them: what each key is called,
// whether it types text, and the modifiers held.
class TestInputEvents : public QObject
{
    Q_OBJECT
private slots:
    void keyAsThePageGetsIt_data();
    void keyAsThePageGetsIt();
    void mouseAndWheel();
};

void TestInputEvents::keyAsThePageGetsIt_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>(
        "expected"); // the parameters, as compact JSON, but autoRepeat and isKeypad

    QTest::newRow("a letter types itself")
        << int(Qt::Key_A) << "a" << 0
        << R"({"code":"KeyA","key":"a","modifiers":0,"text":"a","type":"keyDown","unmodifiedText":"a","windowsVirtualKeyCode":65})";
    QTest::newRow("shift gives the capital")
        << int(Qt::Key_A) << "A" << int(Qt::ShiftModifier)
        << R"({"code":"KeyA","key":"A","modifiers":8,"text":"A","type":"keyDown","unmodifiedText":"A","windowsVirtualKeyCode":65})";
    QTest::newRow("control+a selects all, typing nothing")
        << int(Qt::Key_A) << "\x01" << int(Qt::ControlModifier)
        << R"({"code":"KeyA","key":"\u0001","modifiers":2,"type":"rawKeyDown","windowsVirtualKeyCode":65})";
    // Here the text is a printable "v", so it is the held Control that must suppress typing, not
    // the character itself.
    QTest::newRow("control+v pastes")
        << int(Qt::Key_V) << "v" << int(Qt::ControlModifier)
        << R"({"code":"KeyV","key":"v","modifiers":2,"type":"rawKeyDown","windowsVirtualKeyCode":86})";
    // The key is given by name while the text stays "\r", so Enter still types, unlike Backspace
    // below, whose "\b" is dropped.
    QTest::newRow("enter")
        << int(Qt::Key_Return) << "\r" << 0
        << R"({"code":"Enter","key":"Enter","modifiers":0,"text":"\r","type":"keyDown","unmodifiedText":"\r","windowsVirtualKeyCode":13})";
    QTest::newRow("backspace types nothing")
        << int(Qt::Key_Backspace) << "\b" << 0
        << R"({"code":"Backspace","key":"Backspace","modifiers":0,"type":"rawKeyDown","windowsVirtualKeyCode":8})";
    // Qt reports Shift+Tab as a key of its own, Key_Backtab; the page gets plain Tab with the
    // shift bit, 8.
    QTest::newRow("shift+tab")
        << int(Qt::Key_Backtab) << "" << int(Qt::ShiftModifier)
        << R"({"code":"Tab","key":"Tab","modifiers":8,"type":"rawKeyDown","windowsVirtualKeyCode":9})";
    QTest::newRow("an arrow with alt")
        << int(Qt::Key_Left) << "" << int(Qt::AltModifier)
        << R"({"code":"ArrowLeft","key":"ArrowLeft","modifiers":1,"type":"rawKeyDown","windowsVirtualKeyCode":37})";
    QTest::newRow("a function key")
        << int(Qt::Key_F5) << "" << 0
        << R"({"code":"F5","key":"F5","modifiers":0,"type":"rawKeyDown","windowsVirtualKeyCode":116})";
    // Without a known key there is no code member and the key code is 0, yet the character is
    // still typed.
    QTest::newRow("a character of no key of its own")
        << int(Qt::Key_unknown) << QStringLiteral("é") << 0
        << R"({"key":"é","modifiers":0,"text":"é","type":"keyDown","unmodifiedText":"é","windowsVirtualKeyCode":0})";
}

void TestInputEvents::keyAsThePageGetsIt()
{
    QFETCH(int, qtKey);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    QJsonObject pressed =
        InputEvents::key(true, qtKey, text, Qt::KeyboardModifiers(modifiers), false, false);
    pressed.remove(QStringLiteral("autoRepeat"));
    pressed.remove(QStringLiteral("isKeypad"));
    // A mismatch here returns from the method, so the release checks below are skipped for that
    // row.
    QCOMPARE(QString::fromUtf8(QJsonDocument(pressed).toJson(QJsonDocument::Compact)), expected);
    // Released, the same key types nothing.
    const QJsonObject released =
        InputEvents::key(false, qtKey, text, Qt::KeyboardModifiers(modifiers), false, false);
    QCOMPARE(released.value("type").toString(), QStringLiteral("keyUp"));
    QVERIFY(!released.contains(QStringLiteral("text")));
    QCOMPARE(released.value("key"), pressed.value("key"));
}

void TestInputEvents::mouseAndWheel()
{
    // Shift is 8 and Control is 2, hence modifiers 10; the fractional x must survive unrounded.
    const QJsonObject press =
        InputEvents::mouse(QStringLiteral("mousePressed"), {10.5, 20}, Qt::LeftButton,
                           Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, 2);
    QCOMPARE(
        QString::fromUtf8(QJsonDocument(press).toJson(QJsonDocument::Compact)),
        R"({"button":"left","buttons":1,"clickCount":2,"modifiers":10,"type":"mousePressed","x":10.5,"y":20})");
    const QJsonObject scroll = InputEvents::wheel({5, 6}, {0, 120}, {});
    QCOMPARE(QString::fromUtf8(QJsonDocument(scroll).toJson(QJsonDocument::Compact)),
             R"({"deltaX":0,"deltaY":120,"modifiers":0,"type":"mouseWheel","x":5,"y":6})");
}

QTEST_GUILESS_MAIN(TestInputEvents)
#include "tst_InputEvents.moc"
