/*
 * Runs the program's window against a local web server and checks what it makes of the login: the
 * signs read from a page, the status line, the desktop notifications and the history file. Each
 * test sets up the server before the window that uses it, opens pages by hand or lets the cycle
 * run, and uses the cycle's pass counter to know how far it has got. Notifications travel over a
 * session bus to an object in this process, whose list is shared by the tests and emptied before
 * each row. Pages and bus calls finish in their own time, so most checks wait with a time limit.
 */
#include "browsing/PageEngine.h"
#include "history/HistoryLog.h"
#include "history/HistoryReader.h"
#include "main/HistoryWindow.h"
#include "main/Startup.h"
#include "support/CyclingWindow.h"
#include "support/LocalHttpServer.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace std::chrono_literals;

// A desktop's notification service, on the test's own session bus: it shows
// nothing and keeps what it was asked to show.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString summary;
        QString body;
        QString icon;
    };
    // In order of arrival, so index 0 is the first notification since init() cleared the list.
    QList<Shown> shown;

public slots:
    // Called over the bus by name and argument types, so the parameters have to keep the types and
    // order of the desktop's Notify method, including those ignored here. Icon comes before
    // summary and body there, but last in Shown.
    uint Notify(const QString &, uint, const QString &icon, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &, int)
    {
        shown.append({summary, body, icon});
        // The new length serves as the notification's id. As the entry is added first, the ids
        // start at 1 and are never 0.
        return uint(shown.size());
    }
};

class TestLoginWatchWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pageLook_data();
    void pageLook();
    void lostLoginIsToldOnceAndSoIsItsReturn_data();
    void lostLoginIsToldOnceAndSoIsItsReturn();
    void historyHasEachOpening();
    void forumThatShowsGuestsLittleIsToldOnce_data();
    void forumThatShowsGuestsLittleIsToldOnce();

private:
    static void openByHand(const TForm1 &window, const QString &address);
    // Gives an empty string when the label is missing or hidden, so a comparison with a text also
    // proves that the user can see it. isVisibleTo asks about the label within its window, whether
    // or not the window itself is on screen.
    static QString loginStatusOf(const TForm1 &window)
    {
        const QLabel *label = window.findChild<QLabel *>(QStringLiteral("loginStatus"));
        return label && label->isVisibleTo(&window) ? label->text() : QString();
    }

    FakeNotifications m_notifications;
};

void TestLoginWatchWindow::initTestCase()
{
    // A skip here skips every test of the class.
    if (testEngineMissing())
        QSKIP("Chromium is not installed");
    prepareApplication();
    // The program's own connection is the default session bus; the service
    // is on a connection of its own, so that each call crosses the bus.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    QVERIFY2(bus.isConnected(), "the test runs on a session bus of its own (dbus-run-session)");
    // Fails if the name already has an owner, as on the bus of a desktop session that shows
    // notifications; hence the bus of its own.
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    // Slots are exported because Notify is one; without that flag the object would be on the bus
    // but the call would not reach it.
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_notifications,
                               QDBusConnection::ExportAllSlots));
}

void TestLoginWatchWindow::init()
{
    m_notifications.shown.clear();
}

void TestLoginWatchWindow::openByHand(const TForm1 &window, const QString &address)
{
    const WindowDriver driver(window);
    // Set up before the click, so that the end of even a very quick load is counted.
    QSignalSpy ended(&window.engine(), &PageEngine::loadEnded);
    driver.addressBox()->setText(address);
    driver.openButton()->click();
    // Waits for the load to end in whatever way; callers that need a finished page check the
    // outcome themselves.
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 15000);
}

// The login text and the password field count only where a person could see them, while a way to
// log out counts even in a closed menu. When adding a row, decide each sign by that difference.
void TestLoginWatchWindow::pageLook_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loginText");
    QTest::addColumn<bool>("passwordField");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<bool>("logOut");
    QTest::newRow("text") << "/look/text" << true << false << 200 << false;
    QTest::newRow("text in a frame of the site")
        << "/look/text-in-frame" << true << false << 200 << false;
    QTest::newRow("hidden text") << "/look/hidden-text" << false << false << 200 << false;
    QTest::newRow("text in a hidden frame")
        << "/look/text-in-hidden-frame" << false << false << 200 << false;
    QTest::newRow("password field") << "/look/password" << false << true << 200 << false;
    QTest::newRow("hidden password field")
        << "/look/hidden-password" << false << false << 200 << false;
    // Ways to hide a password field without removing it from the page. Each name is both the row's
    // name and the last part of the path, and none may count as a password field.
    for (const char *hidden :
         {"transparent-password", "password-in-transparent-box", "off-screen-password",
          "zero-sized-password", "password-in-closed-dialog", "password-in-closed-details"})
        QTest::newRow(hidden) << QStringLiteral("/look/") + hidden << false << false << 200
                              << false;
    QTest::newRow("a link to log out") << "/look/logout" << false << false << 200 << true;
    QTest::newRow("by its address") << "/look/logout-by-address" << false << false << 200 << true;
    QTest::newRow("in a menu not open")
        << "/look/logout-in-a-menu" << false << false << 200 << true;
    QTest::newRow("a link to log in") << "/look/login-link" << false << false << 200 << false;
    // An error page is still a finished load and must come with signs, all of them false here.
    QTest::newRow("an error status") << "/status/404" << false << false << 404 << false;
}

void TestLoginWatchWindow::pageLook()
{
    QFETCH(QString, path);
    QFETCH(bool, loginText);
    QFETCH(bool, passwordField);
    QFETCH(int, httpStatus);
    LocalHttpServer server;
    // An empty list: the only page wanted is the one opened by hand.
    CyclingWindow window(server, {}, QStringLiteral("1"));
    window.setLoginText(QString::fromLatin1(LocalHttpServer::forumUserName));
    openByHand(window, server.url(path).toString());
    const LoadOutcome &outcome = window.engine().lastOutcome();
    QCOMPARE(outcome.kind, LoadOutcome::Kind::Finished);
    QCOMPARE(outcome.httpStatus, httpStatus);
    // Must hold before the signs are dereferenced below.
    QVERIFY(outcome.signs);
    QCOMPARE(outcome.signs->loginText, loginText);
    QCOMPARE(outcome.signs->passwordField, passwordField);
    QTEST(outcome.signs->logOut, "logOut");
}

void TestLoginWatchWindow::lostLoginIsToldOnceAndSoIsItsReturn_data()
{
    QTest::addColumn<QString>("loginText");
    QTest::newRow("by the login text") << QString::fromLatin1(LocalHttpServer::forumUserName);
    // With an empty login text the loss has to be noticed by other signs on the page.
    QTest::newRow("by the password field") << QString();
}

void TestLoginWatchWindow::lostLoginIsToldOnceAndSoIsItsReturn()
{
    QFETCH(QString, loginText);
    LocalHttpServer server;
    CyclingWindow window(server, {"/forum/a", "/forum/b"}, QStringLiteral("1"));
    window.setLoginText(loginText);
    openByHand(window, server.url(QStringLiteral("/forum-login")).toString());
    window.start();
    // Passes count from 1, so reaching 2 means both pages were opened once while logged in.
    QTRY_COMPARE_WITH_TIMEOUT(window.cycle().pass(), 2, 20000);
    QCOMPARE(loginStatusOf(window), QStringLiteral("登录正常"));

    server.endForumSessions(); // as a forum that logs every device out
    // Only the beginning is compared, because the text goes on with a number that depends on when
    // the loss was noticed.
    QTRY_VERIFY_WITH_TIMEOUT(loginStatusOf(window).startsWith(QStringLiteral("登录已失效（第 ")),
                             15000);
    // The call crosses the bus and may arrive after the status line has changed, so this waits
    // too.
    QTRY_COMPARE_WITH_TIMEOUT(m_notifications.shown.size(), 1, 5000);
    QCOMPARE(m_notifications.shown[0].summary, QStringLiteral("挂论坛工具：登录已失效"));
    QVERIFY2(m_notifications.shown[0].body.contains(u"/forum/"),
             qPrintable(m_notifications.shown[0].body));
    QCOMPARE(m_notifications.shown[0].icon, QGuiApplication::desktopFileName());
    // Once, however many pages find it lost.
    const int pass = window.cycle().pass();
    // Two passes further means at least one complete pass with the login gone: if the loss is seen
    // in pass 3, reaching 5 means all of pass 4 went by without a second notification.
    QTRY_VERIFY_WITH_TIMEOUT(window.cycle().pass() >= pass + 2, 20000);
    QCOMPARE(m_notifications.shown.size(), 1);
    QVERIFY(loginStatusOf(window).startsWith(QStringLiteral("登录已失效")));

    // A person logs in again in the pane; the cycle goes on and sees it.
    openByHand(window, server.url(QStringLiteral("/forum-login")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(loginStatusOf(window), QStringLiteral("登录正常"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(m_notifications.shown.size(), 2, 5000);
    QCOMPARE(m_notifications.shown[1].summary, QStringLiteral("挂论坛工具：登录已恢复"));
}

void TestLoginWatchWindow::historyHasEachOpening()
{
    LocalHttpServer server;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    QBuffer echo; // as --log's standard output
    echo.open(QIODevice::WriteOnly);
    // One address for each kind of ending, in the order checked below: a page with a way to log
    // out, an error status, a page slower than the load time limit, and a refused connection.
    const QStringList list{"/look/logout", "/status/404", "/slow/4000/c",
                           QStringLiteral("http://127.0.0.1:1/refused")};
    {
        // The inner block ends the window's life before the file is read.
        CyclingWindow window(server, list, QStringLiteral("1"));
        window.useHistory(path, &echo);
        window.setLoadTimeLimit(1500ms);
        window.start();
        QTRY_COMPARE_WITH_TIMEOUT(window.cycle().pass(), 2, 30000);
        window.stop();
    } // the history is all written when the window goes

    // An unreadable file gives an empty array, which then fails the check for the column names.
    const QByteArray written = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(written.startsWith(HistoryEntry::columnNames()));
    // The echo has the same lines as the file but without the heading.
    QCOMPARE(echo.data(), written.mid(HistoryEntry::columnNames().size()));
    const HistoryView view = readHistory(path);
    // At least four, not exactly: the second pass may have added openings before the cycle
    // stopped.
    QVERIFY2(view.latest.size() >= 4, written.constData());
    // Oldest first: the first pass.
    QList<HistoryEntry> firstPass = view.latest.mid(view.latest.size() - 4);
    std::reverse(firstPass.begin(), firstPass.end());
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(firstPass[i].line, i + 1);
        QCOMPARE(firstPass[i].pass, 1);
        // The list has mostly bare paths and the history whole addresses, so only the part after
        // the last slash is compared, such as "c" for the slow page.
        QVERIFY2(firstPass[i].address.endsWith(list[i].section(u'/', -1)),
                 qPrintable(firstPass[i].address));
    }
    using Kind = LoadOutcome::Kind;
    using State = LoginWatch::State;
    QCOMPARE(firstPass[0].outcome, Kind::Finished);
    QCOMPARE(firstPass[0].httpStatus, 200);
    QCOMPARE(firstPass[0].login, State::Ok); // a way to log out, no password field: logged in
    QCOMPARE(firstPass[1].outcome, Kind::Finished);
    QCOMPARE(firstPass[1].httpStatus, 404);
    // Only the first page gives a verdict on the login; an error status, a page given up and a
    // failed load must not pass for a lost login.
    QCOMPARE(firstPass[1].login, State::NotJudged);
    QCOMPARE(firstPass[2].outcome, Kind::GivenUp);
    // The limit is 1500 ms; the 100 ms less leave room for timers that are not exact.
    QVERIFY2(firstPass[2].tookMs >= 1400, qPrintable(QString::number(firstPass[2].tookMs)));
    QCOMPARE(firstPass[2].login, State::NotJudged);
    QCOMPARE(firstPass[3].outcome, Kind::Failed);
    QVERIFY(!firstPass[3].reason.isEmpty());
    QCOMPARE(firstPass[3].login, State::NotJudged);

    // The window over a full file, as a year of openings leaves it.
    QByteArray full = HistoryEntry::columnNames();
    const QByteArray one = firstPass[0].toLine();
    // Stops before the line that would go over the limit, so the file is as full as it may be and
    // no larger.
    while (full.size() + one.size() <= HistoryFile::defaultSizeLimit)
        full += one;
    QFile file(path);
    // Opening for writing only empties the file first, so the real entries are replaced.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(full);
    file.close();
    QElapsedTimer clock;
    clock.start();
    HistoryWindow window(path);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The time is reported, not checked, since it depends on the machine. The count of lines
    // includes the heading.
    qInfo("history window over a full file (%lld lines) up in %lld ms", qlonglong(full.count('\n')),
          clock.elapsed());
    // The window lists a fixed number of openings however many the file has, which keeps a full
    // file from filling the tree.
    QCOMPARE(window.findChild<QTreeWidget *>(QStringLiteral("openings"))->topLevelItemCount(),
             HistoryWindow::shownOpenings);
}

void TestLoginWatchWindow::forumThatShowsGuestsLittleIsToldOnce_data()
{
    QTest::addColumn<QString>("loginText");
    QTest::newRow("by the login text") << QString::fromLatin1(LocalHttpServer::forumUserName);
    // Without a login text the user's name in the own post cannot serve as a sign, so both ways of
    // judging go through the same steps.
    QTest::newRow("without one") << QString();
}

void TestLoginWatchWindow::forumThatShowsGuestsLittleIsToldOnce()
{
    // An index with a login box for guests, a thread that shows them a link
    // to log in only, and a thread with the user's own post, which names the
    // user to guests too: one notification when the login goes, the status
    // line says so for as long as it is gone, one when it is back, and the
    // same for a login lost while the program was not running.
    QFETCH(QString, loginText);
    LocalHttpServer server;
    QTemporaryDir dir;
    const QString history = dir.filePath(QStringLiteral("history.log"));
    const QStringList list{"/forum/index", "/forum-thread/t", "/forum-own-post/p"};
    // Counts by summary, so that losses and returns can be told apart from the total.
    const auto lostNotifications = [this](const char *summary) {
        return std::count_if(m_notifications.shown.begin(), m_notifications.shown.end(),
                             [summary](const FakeNotifications::Shown &shown) {
                                 return shown.summary == QString::fromUtf8(summary);
                             });
    };
    {
        CyclingWindow window(server, list, QStringLiteral("1"));
        window.useHistory(history);
        window.setLoginText(loginText);
        openByHand(window, server.url(QStringLiteral("/forum-login")).toString());
        window.start();
        QTRY_COMPARE_WITH_TIMEOUT(window.cycle().pass(), 2, 20000);
        QCOMPARE(loginStatusOf(window), QStringLiteral("登录正常"));

        server.endForumSessions();
        QTRY_VERIFY_WITH_TIMEOUT(loginStatusOf(window).startsWith(QStringLiteral("登录已失效")),
                                 15000);
        const int pass = window.cycle().pass();
        // Looks again after each further pass, because the three pages show a guest different
        // things and none of them may turn the status back to normal.
        for (int passes = 1; passes <= 3; ++passes) {
            QTRY_VERIFY_WITH_TIMEOUT(window.cycle().pass() >= pass + passes, 20000);
            QVERIFY2(loginStatusOf(window).startsWith(QStringLiteral("登录已失效")),
                     qPrintable(loginStatusOf(window)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(lostNotifications("挂论坛工具：登录已失效"), 1, 5000);
        // The total is checked as well, so a mistaken notice of a return in between would show.
        QCOMPARE(m_notifications.shown.size(), 1);

        openByHand(window, server.url(QStringLiteral("/forum-login")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(loginStatusOf(window), QStringLiteral("登录正常"), 20000);
        const int back = window.cycle().pass();
        // Two more passes with the login back, so that a page wrongly taken for a loss would have
        // time to add a third notification.
        QTRY_VERIFY_WITH_TIMEOUT(window.cycle().pass() >= back + 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_notifications.shown.size(), 2, 5000);
        QCOMPARE(lostNotifications("挂论坛工具：登录已恢复"), 1);
        window.stop();
    }

    server.endForumSessions(); // while the program is not running
    // A second window over the same history file, whose last records are of a working login. It
    // opens nothing by hand, so this window itself never sees the user logged in.
    CyclingWindow next(server, list, QStringLiteral("1"));
    next.useHistory(history);
    next.setLoginText(loginText);
    next.start();
    QTRY_VERIFY_WITH_TIMEOUT(loginStatusOf(next).startsWith(QStringLiteral("登录已失效")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(next.cycle().pass() >= 3, 20000);
    // One loss from each window; with the one return in between that makes three in all, even
    // after the new window has gone into its third pass.
    QCOMPARE(lostNotifications("挂论坛工具：登录已失效"), 2);
    QCOMPARE(m_notifications.shown.size(), 3);
    next.stop();
}

QTEST_MAIN(TestLoginWatchWindow)
#include "tst_LoginWatchWindow.moc"
