/*
 * Runs the real main window against a local HTTP server and checks its layout, focus order, page
 * opening, resizing, error boxes and teardown. initTestCase prepares the application once and
 * holds the lock of the usual browser profile, so the windows built later must use a second one.
 * init then builds and activates a new TForm1 for each test or data row, and cleanup destroys it
 * and resets the server and the timer limit. Tests reach the widgets through window(), and count
 * finished loads with a spy on the engine's loadEnded signal.
 */
#include "browsing/PageEngine.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/CommandLine.h"
#include "main/Startup.h"
#include "main/Unit1.h"
#include "platform/IntervalTimer.h"
#include "platform/widgets/WrappedTextEdit.h"
#include "support/IntervalTimerTestSeam.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxCatcher.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWebEngineProfile>

class TestWindow : public QObject
{
    Q_OBJECT
public:
    static void initMain() { setUpBrowserEngine(); } // as the program starts it

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowDescription_data();
    void windowDescription();
    void windowSettings();
    void secondCopyGetsAProfileOfItsOwn();
    void startsWithAddressSelected();
    void tabCycle();
    void clickSelectsNothing();
    void enterInAddressBoxOpensNothing();
    void openByKey_data();
    void openByKey();
    void pageLoadedForEveryLoad_data();
    void pageLoadedForEveryLoad();
    void destroyedWhileCyclingAndLoading();
    void resizeKeepsGroupHeights();
    void handlerErrorIsShownInTheErrorBox();
    void failedStartUpShowsItsErrorAndEnds();
    void loginTextIsOneLine();

private:
    // Dereferences m_form, so it must not be called once a test has reset the form.
    WindowDriver window() const { return WindowDriver(*m_form); }

    LocalHttpServer m_server;
    // Held as a member so that the lock lasts through all the tests; letting go of it would free
    // the usual profile for the next form.
    std::unique_ptr<QLockFile> m_otherCopysProfile;
    std::unique_ptr<TForm1> m_form;
};

void TestWindow::initTestCase()
{
    // A list left by an earlier run could fill Memo1, which windowDescription expects to be empty.
    QFile::remove(QCoreApplication::applicationDirPath() + "/my.ini");
    prepareApplication();
    // As if another copy of the program were running with the usual profile.
    const QString profiles = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             "/forumkeeper/QtWebEngine";
    QDir().mkpath(profiles);
    m_otherCopysProfile = std::make_unique<QLockFile>(profiles + "/forumkeeper.lock");
    // A wait of 0 means a single try: if another process already holds this lock, the whole test
    // stops here.
    QVERIFY(m_otherCopysProfile->tryLock(0));
}

// Several tests read QApplication::focusWidget, which is null while no window of the application
// is active, so the wait is for activation and not just for exposure.
void TestWindow::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// The form goes first, so that none of its loads can add a request after the server's list is
// cleared. Resetting it again is harmless for the tests that have already done so. The limit is
// put back because handlerErrorIsShownInTheErrorBox sets it to 0, which would make Start fail in
// later tests.
void TestWindow::cleanup()
{
    m_form.reset();
    m_server.clear();
    IntervalTimerTestSeam::setCountdownLimit(10000);
}

void TestWindow::windowDescription_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // The name serves both as the row's label and as its first column. Geometry is relative to the
    // parent: Label1's y of 15 counts from the top of GroupBox1, not of the window.
    auto row = [](const char *name, const char *kind, const char *parent, QRect geometry,
                  const QString &text) {
        QTest::newRow(name) << name << kind << parent << geometry << text;
    };
    row("GroupBox1", "CaptionedGroupBox", "Form1", {0, 0, 688, 41}, "");
    row("Label1", "QLabel", "GroupBox1", {8, 15, 41, 17}, QStringLiteral("网址："));
    row("Edit1", "SelectingLineEdit", "GroupBox1", {51, 12, 486, 21}, "http://www.");
    row("Button1", "EnterClickButton", "GroupBox1", {550, 9, 75, 25}, QStringLiteral("打开网址"));
    row("GroupBox2", "CaptionedGroupBox", "Form1", {0, 41, 688, 96}, QStringLiteral("刷新列表"));
    row("Label4", "QLabel", "GroupBox2", {490, 14, 87, 13}, QStringLiteral("循环时间："));
    row("Label5", "QLabel", "GroupBox2", {649, 13, 17, 13}, QStringLiteral("秒"));
    row("Label2", "QLabel", "GroupBox2", {490, 38, 87, 13}, QStringLiteral("列表间隔："));
    row("Label3", "QLabel", "GroupBox2", {649, 37, 17, 13}, QStringLiteral("秒"));
    row("Memo1", "WrappedTextEdit", "GroupBox2", {8, 16, 473, 73}, "");
    row("Button2", "EnterClickButton", "GroupBox2", {487, 64, 82, 25},
        QStringLiteral("开始挂论坛  "));
    row("Button3", "EnterClickButton", "GroupBox2", {592, 64, 81, 25},
        QStringLiteral("停止挂论坛  "));
    row("Edit2", "SelectingLineEdit", "GroupBox2", {586, 10, 57, 21}, "1");
    row("Edit3", "SelectingLineEdit", "GroupBox2", {586, 34, 57, 21}, "1");
    // The pane gives the status line the foot of the window.
    row("CWB1", "BrowserPane", "Form1", {0, 137, 688, 339}, "");
    // The parts stack without gaps: 41 + 96 = 137, where the pane begins; 137 + 339 = 476, where
    // this line begins; 476 + 18 = 494, the window height that windowSettings expects.
    row("statusLine", "QLabel", "Form1", {0, 476, 688, 18}, QStringLiteral("已停止"));
}

void TestWindow::windowDescription()
{
    QFETCH(QString, name);
    // findChild searches the whole tree below the form, so widgets inside the group boxes are
    // found by object name too; the parent is checked separately below.
    auto *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QTEST(QString::fromLatin1(widget->metaObject()->className()), "kind");
    QTEST(widget->parentWidget()->objectName(), "parent");
    QTEST(widget->geometry(), "geometry");

    // Stays empty for a widget that matches none of the casts, such as the browser pane, whose row
    // expects an empty text.
    QString text;
    if (auto *label = qobject_cast<QLabel *>(widget))
        text = label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        text = edit->text();
    else if (auto *button = qobject_cast<QPushButton *>(widget))
        text = button->text();
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
        text = box->title();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        text = memo->toPlainText();
    QTEST(text, "text");

    // Labels take no focus; every rendered caption has its glyphs at 11 pixels.
    if (qobject_cast<QLabel *>(widget) || qobject_cast<QGroupBox *>(widget))
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    // QFontInfo describes the font actually in use, whereas the widget's QFont only says what was
    // asked for.
    const QFontInfo font(widget->font());
    QCOMPARE(font.pixelSize(), 11);
    // Only the first character is tested, and at(0) needs a text that isn't empty. Either the font
    // has that glyph or its family declares support for Simplified Chinese.
    if (!text.isEmpty())
        QVERIFY2(QFontMetrics(widget->font()).inFontUcs4(text.at(0).unicode()) ||
                     QFontDatabase::writingSystems(font.family())
                         .contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(font.family()));
}

void TestWindow::windowSettings()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("挂论坛工具(制作：Quillfen)"));
    QCOMPARE(m_form->size(), QSize(688, 494));
    QVERIFY(!m_form->windowIcon().isNull());
    // Docks and Wayland compositors match the window to its menu entry by this.
    QVERIFY(QFile::exists(QStringLiteral(FORUMKEEPER_SOURCE_DIR "/data/") +
                          QGuiApplication::desktopFileName() + QStringLiteral(".desktop.in")));
    for (QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) // drawn at any size
        QCOMPARE(QApplication::windowIcon().pixmap(size).size(), size);
    for (auto *button : m_form->findChildren<QPushButton *>())
        QVERIFY(!button->isDefault() && !button->autoDefault());
    auto *memo = window().listBox();
    QVERIFY(memo->tabChangesFocus());
    // A long address scrolls sideways rather than wrap: each display line is
    // a whole line of the list.
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    auto *timer = window().timer();
    QVERIFY(timer);
    QVERIFY(!timer->enabled());
    QCOMPARE(timer->interval(), 1000u);
}

// The lock taken in initTestCase makes the form pass over the usual profile, which is why the
// expected name ends in "-2".
void TestWindow::secondCopyGetsAProfileOfItsOwn()
{
    const QWebEngineProfile *profile = window().pane()->page()->profile();
    QVERIFY(!profile->isOffTheRecord());
    // The same name whatever the executable is called, so renaming it keeps the logins.
    QCOMPARE(profile->storageName(), QStringLiteral("forumkeeper-2"));
    QCOMPARE(profile->persistentStoragePath(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 "/forumkeeper/QtWebEngine/forumkeeper-2");
    // This policy also writes session cookies to disk, so a login kept in one outlasts the
    // program.
    QCOMPARE(profile->persistentCookiesPolicy(), QWebEngineProfile::ForcePersistentCookies);
}

void TestWindow::startsWithAddressSelected()
{
    auto *edit = window().addressBox();
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->selectedText(), QStringLiteral("http://www."));
}

void TestWindow::tabCycle()
{
    // Edit1 has the focus in a new window, so the first Tab must land on Button1 and Edit1 itself
    // isn't in the list.
    const QStringList order = {"Button1", "Memo1", "Button2", "Button3", "Edit2", "Edit3", "CWB1"};
    for (const QString &name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        while (focus && focus->objectName().isEmpty()) // the browser's inner view
            focus = focus->parentWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), name);
        // Reaching a line edit by Tab selects its whole text; clickSelectsNothing checks that a
        // mouse click does not.
        if (auto *edit = qobject_cast<QLineEdit *>(focus))
            QCOMPARE(edit->selectedText(), edit->text());
    }
    // From the browser pane the chain goes back to the address box.
    auto *pane = window().pane();
    // This last step follows the focus chain instead of pressing Tab. The chain also holds the
    // pane's own children and widgets that Tab skips, such as labels, so both are passed over
    // until a real Tab stop comes.
    QWidget *next = pane->nextInFocusChain();
    while (next->parentWidget() == pane || !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next->objectName(), QStringLiteral("Edit1"));
}

void TestWindow::clickSelectsNothing()
{
    auto *edit = window().loopTimeBox();
    // With no position given, the click lands in the middle of the box.
    QTest::mouseClick(edit, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(edit->selectedText().isEmpty());
}

void TestWindow::enterInAddressBoxOpensNothing()
{
    auto *edit = window().addressBox();
    // A working address, so that a page opened by mistake would show up as a request.
    edit->setText(m_server.url("/page/enter").toString());
    QSignalSpy loaded(&m_form->engine(), &PageEngine::loadEnded);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    // Nothing signals that a load did not happen, so the test allows half a second for one to show
    // itself before it checks.
    QTest::qWait(500);
    QVERIFY(m_server.requests().isEmpty());
    QCOMPARE(loaded.count(), 0);
}

void TestWindow::openByKey_data()
{
    // Key and modifiers travel as plain ints and are cast back in openByKey.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestWindow::openByKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    window().addressBox()->setText(m_server.url("/page/by-key").toString());
    auto *button = window().openButton();
    button->setFocus(Qt::TabFocusReason);
    QSignalSpy loaded(&m_form->engine(), &PageEngine::loadEnded);
    QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 15000);
    // The exact comparison also catches a key press that opens the page twice or asks for
    // something else.
    QCOMPARE(m_server.requestedPaths(), QStringList{"/page/by-key"});

    // Shift+Enter does nothing.
    m_server.clear();
    // The button still has the focus and the address box still holds a valid address, so only the
    // Shift modifier can account for the silence.
    QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
    QTest::qWait(300);
    QVERIFY(m_server.requests().isEmpty());
}

// Qt Test calls this before init, so there is no form to use yet; the addresses come from
// m_server, which lives as long as the test object. An empty "requested" means that the server
// must see no request at all.
void TestWindow::pageLoadedForEveryLoad_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("requested");
    // Listening without a port number makes the system pick a free one. Closing the socket again
    // leaves an address on which nothing answers.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString closedPort = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    QTest::newRow("page") << m_server.url("/page/open").toString() << "/page/open";
    QTest::newRow("error status") << m_server.url("/status/404").toString() << "/status/404";
    QTest::newRow("closed port") << closedPort << "";
    const QString longPath = "/page/" + QString(100000, u'q');
    QTest::newRow("100,000 characters") << m_server.url(longPath).toString() << longPath;
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("malformed") << "http://[::1"
                               << "";
}

// A load that fails, or an address that can't be opened, must still end in a loadEnded signal,
// just as a good page does.
void TestWindow::pageLoadedForEveryLoad()
{
    QFETCH(QString, address);
    QFETCH(QString, requested);
    window().addressBox()->setText(address);
    QSignalSpy loaded(&m_form->engine(), &PageEngine::loadEnded);
    window().openButton()->click();
    // The request list is read only after the load has ended, because the request arrives some
    // time after the click.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 15000);
    QCOMPARE(m_server.requestedPaths(),
             requested.isEmpty() ? QStringList() : QStringList{requested});
    QCOMPARE(m_form->cycle().listIndex(), 0); // Open leaves the cycle alone
    QVERIFY(m_form->cycle().currentAddress().isEmpty());
}

// The form is destroyed while the cycle is running and a page is still unanswered. A timer or
// callback that outlived it would open the address again and raise the request count to 2.
void TestWindow::destroyedWhileCyclingAndLoading()
{
    window().listBox()->setPlainText(m_server.url("/slow/3000/a").toString());
    window().startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests().size(), 1, 15000);
    m_form.reset(); // the page still loading is torn down with the window
    // Past the page's own delay: nothing of the window lives on to open more.
    QTest::qWait(3500);
    // The wait of 3500 ms outlasts the 3000 in the address by half a second.
    QCOMPARE(m_server.requests().size(), 1);
    for (const QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<const TForm1 *>(window));
}

void TestWindow::resizeKeepsGroupHeights()
{
    m_form->resize(900, 700);
    // The pane takes whatever height is left: 700 - 137 above it - 18 for the status line = 545.
    // For the smaller window it is 300 - 137 - 18 = 145.
    QTRY_COMPARE(window().pane()->geometry(), QRect(0, 137, 900, 545));
    QCOMPARE(window().addressGroup()->geometry(), QRect(0, 0, 900, 41));
    QCOMPARE(window().listGroup()->geometry(), QRect(0, 41, 900, 96));
    m_form->resize(500, 300);
    QTRY_COMPARE(window().pane()->geometry(), QRect(0, 137, 500, 145));
    // Its left edge at 592 lies beyond the window's width of 500, so the button is entirely out of
    // sight, yet its geometry is the one from windowDescription_data.
    QCOMPARE(window().stopButton()->geometry(), QRect(592, 64, 81, 25)); // cut off, not moved
}

void TestWindow::handlerErrorIsShownInTheErrorBox()
{
    // Another window in front: the box still belongs to the main window.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // With a limit of 0, Start can't get its countdown and its handler fails. The limit must be
    // set before the click; cleanup restores it.
    IntervalTimerTestSeam::setCountdownLimit(0);
    MessageBoxCatcher catcher;
    window().startButton()->click();
    QTRY_COMPARE(catcher.seen.size(), 1);
    QCOMPARE(catcher.seen[0].title, QStringLiteral("tst_window"));
    QCOMPARE(catcher.seen[0].text, QStringLiteral("Not enough timers available."));
    QCOMPARE(catcher.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(catcher.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(catcher.seen[0].parent, m_form.get());
    QVERIFY(m_form->cycle().cycling()); // what Start had set stays
    QVERIFY(m_form->isVisible());
}

void TestWindow::failedStartUpShowsItsErrorAndEnds()
{
    // Takes the fixture's own window away, so the check on top-level widgets at the end is about
    // what startUp left behind.
    m_form.reset();
    // The path names a file that doesn't exist, which makes startUp give up with the message
    // compared below.
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    MessageBoxCatcher catcher;
    const int exitCode = startUp(*qApp, readCommandLine({"tst_window"}).options.value());
    // Unset before the first comparison, because a failing QCOMPARE returns at once and would
    // leave the bad path in place for the tests that follow.
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    // Even this failed start is expected to return 0; the error box alone tells of the failure.
    QCOMPARE(exitCode, 0);
    QCOMPARE(catcher.seen.size(), 1);
    QCOMPARE(
        catcher.seen[0].text,
        QStringLiteral("Cannot create the browser: /nonexistent/QtWebEngineProcess is missing."));
    // Widgets may still exist after startUp returns, but none may be visible.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!window->isVisible());
}

void TestWindow::loginTextIsOneLine()
{
    // A text pasted with its line break: the first line is looked for, and
    // stderr says so.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("first line, \"quillfen\", is looked for"));
    // The expected warning has to be registered before this call, and the test fails if it doesn't
    // come. Of "quillfen\n的帖子", only the part before the line break is kept.
    m_form->setLoginText(QStringLiteral("quillfen\n的帖子"));
    QCOMPARE(m_form->loginWatch().loginText(), QStringLiteral("quillfen"));
}

QTEST_MAIN(TestWindow)
#include "tst_Window.moc"
