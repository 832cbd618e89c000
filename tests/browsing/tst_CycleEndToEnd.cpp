#include "browsing/PageEngine.h"
#include "browsing/pane/BrowserPane.h"
#include "browsing/pane/SetUpBrowserEngine.h"
#include "history/HistoryReader.h"
#include "main/Startup.h"
#include "main/Unit1.h"
#include "platform/widgets/WrappedTextEdit.h"
#include "support/CyclingWindow.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxCatcher.h"
#include "support/TestEngine.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// Start walks a real list in the real browser pane, or in Chromium (see
// support/TestEngine.h); the server's log shows the order of the pages and
// the pauses between them.
class TestCycleEndToEnd : public QObject
{
    Q_OBJECT
public:
    static void initMain() { setUpBrowserEngine(); } // as the program starts it

private slots:
    void initTestCase();
    void walksTheListWithItsPauses();
    void goesOnWhileAnErrorBoxIsOpen();
    void stopStopsAtEveryMoment_data();
    void stopStopsAtEveryMoment();
    void typingInThePageHoldsTheCycle_data();
    void typingInThePageHoldsTheCycle();
    void failedOpeningShowsAsFailed_data();
    void failedOpeningShowsAsFailed();
    void personAtTheWindowWakesTheResting();
    void longAddressIsOpenedWhole();
    void pageAPersonClickedRunsOnAndIsInTheHistory();

private:
    // The window, shown, walking `paths` of the server with these pauses.
    static std::unique_ptr<TForm1> startCycling(const LocalHttpServer &server,
                                                const QStringList &paths, const QString &loopTime,
                                                const QString &listInterval);
    static QString statusOf(const TForm1 &form) { return WindowDriver(form).statusLine()->text(); }
};

std::unique_ptr<TForm1> TestCycleEndToEnd::startCycling(const LocalHttpServer &server,
                                                        const QStringList &paths,
                                                        const QString &loopTime,
                                                        const QString &listInterval)
{
    auto window = std::make_unique<CyclingWindow>(server, paths, loopTime);
    window->driver().setPauses(loopTime, listInterval);
    window->start();
    return window;
}

void TestCycleEndToEnd::initTestCase()
{
    if (testEngineMissing())
        QSKIP("chromium is not installed");
    QFile::remove(QCoreApplication::applicationDirPath() + "/my.ini");
    QDir().rmdir(QCoreApplication::applicationDirPath() + "/my.ini");
    prepareApplication();
}

void TestCycleEndToEnd::walksTheListWithItsPauses()
{
    LocalHttpServer server;
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString closedAddress =
        QStringLiteral("http://127.0.0.1:%1/closed").arg(closed.serverPort());
    closed.close();

    TForm1 form(testEngine());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QStringList list = {
        server.url("/page/first").toString(),
        server.url("/frames/framed").toString(),
        closedAddress,
        server.url("/page/last").toString(),
        "short",
        server.url("/page/never").toString(),
    };
    const WindowDriver window(form);
    window.setList(list);
    window.setPauses("2", "1");
    window.start();

    // Two passes: first, framed (and its frames), closed port, last; then again.
    auto pagesOpened = [&server] {
        QStringList pages;
        for (const QString &path : server.requestedPaths())
            if (!path.contains(u"-left") && !path.contains(u"-right"))
                pages << path;
        return pages;
    };
    const QStringList expected = {"/page/first",    "/frames/framed", "/page/last", "/page/first",
                                  "/frames/framed", "/page/last",     "/page/first"};
    QTRY_VERIFY_WITH_TIMEOUT(pagesOpened().size() >= expected.size(), 60000);
    window.stop();
    QCOMPARE(pagesOpened().mid(0, expected.size()), expected);

    // The pauses, never shorter than asked: 1 s between entries (twice across
    // the closed port, an entry of its own), 2 s from the last entry to the first.
    QList<qint64> opened;
    for (const auto &request : server.requests())
        if (!request.path.contains(u"-left") && !request.path.contains(u"-right"))
            opened << request.atMs;
    const qint64 firstToFramed = opened[1] - opened[0];
    const qint64 framedToLast = opened[2] - opened[1];
    const qint64 lastToFirst = opened[3] - opened[2];
    qInfo() << "gaps (ms):" << firstToFramed << framedToLast << lastToFirst;
    QVERIFY(firstToFramed >= 1000);
    QVERIFY(framedToLast >= 2000);
    QVERIFY(lastToFirst >= 2000);

    // Stopped: nothing more is asked for once the pending tick has gone.
    QTest::qWait(1500);
    const auto count = server.requests().size();
    QTest::qWait(2500);
    QCOMPARE(server.requests().size(), count);
}

void TestCycleEndToEnd::goesOnWhileAnErrorBoxIsOpen()
{
    LocalHttpServer server;
    const QString listFile = QCoreApplication::applicationDirPath() + "/my.ini";
    QFile::remove(listFile);         // saved by an earlier test's window after its edits
    QVERIFY(QDir().mkdir(listFile)); // the save at close fails
    TForm1 form(testEngine());
    form.show();
    const WindowDriver window(form);
    window.setList({server.url("/page/a").toString(), server.url("/page/b").toString()});
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 15000);

    MessageBoxCatcher catcher(QMessageBox::Ok, 5000);
    const auto before = server.requests().size();
    QVERIFY(!form.close()); // returns once the error box has been answered
    QDir().rmdir(listFile);
    QCOMPARE(catcher.seen.size(), 1);
    QVERIFY2(server.requests().size() >= before + 2, "no page opened while the box was open");
    window.stop();
}

using Phase = RefreshCycle::Phase;

void TestCycleEndToEnd::stopStopsAtEveryMoment_data()
{
    // The list, the pauses, and the moment of Stop: once so many pages were
    // asked for and the cycle is in this phase.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("loopTime");
    QTest::addColumn<QString>("listInterval");
    QTest::addColumn<int>("requestsBeforeStop");
    QTest::addColumn<Phase>("phaseBeforeStop");
    const QStringList two = {"/page/a", "/page/b"};
    QTest::newRow("in the first second after Start") << two << "2"
                                                     << "2" << 0 << Phase::Waiting;
    QTest::newRow("during a load") << QStringList{"/slow/1500/a", "/page/b"} << "2"
                                   << "1" << 1 << Phase::Opening;
    QTest::newRow("in the list interval") << two << "3"
                                          << "2" << 1 << Phase::Waiting;
    QTest::newRow("in the loop time") << QStringList{"/page/a"} << "2"
                                      << "1" << 1 << Phase::Waiting;
}

void TestCycleEndToEnd::stopStopsAtEveryMoment()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, loopTime);
    QFETCH(QString, listInterval);
    QFETCH(int, requestsBeforeStop);
    QFETCH(Phase, phaseBeforeStop);
    LocalHttpServer server;
    const auto form = startCycling(server, paths, loopTime, listInterval);
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() == requestsBeforeStop &&
                                 form->cycle().phase() == phaseBeforeStop,
                             15000);
    if (requestsBeforeStop > 0 && phaseBeforeStop == Phase::Waiting)
        QVERIFY2(statusOf(*form).contains(QStringLiteral("上次：载入完成")),
                 qPrintable(statusOf(*form)));
    WindowDriver(*form).stop();
    QVERIFY2(statusOf(*form).startsWith(QStringLiteral("已停止")), qPrintable(statusOf(*form)));
    // Longer than any pause or load of the list: nothing more is asked for.
    QTest::qWait(4000);
    QCOMPARE(server.requests().size(), requestsBeforeStop);
    QCOMPARE(form->cycle().phase(), Phase::Stopped);
}

void TestCycleEndToEnd::typingInThePageHoldsTheCycle_data()
{
    QTest::addColumn<QString>("typedInto");
    QTest::addColumn<bool>("held");
    QTest::newRow("the page") << "pane" << true;
    QTest::newRow("the address box") << "address box" << false;
}

void TestCycleEndToEnd::typingInThePageHoldsTheCycle()
{
    QFETCH(QString, typedInto);
    QFETCH(bool, held);
    LocalHttpServer server;
    const auto form = startCycling(server, {"/page/a", "/page/b"}, "60", "2");
    QTRY_VERIFY_WITH_TIMEOUT(
        server.requests().size() == 1 && form->cycle().phase() == Phase::Waiting, 15000);
    // Real key events, to whatever widget takes them.
    const WindowDriver window(*form);
    QWidget *target =
        typedInto == u"pane" ? static_cast<QWidget *>(window.pane()) : window.addressBox();
    if (target->focusProxy())
        target = target->focusProxy();
    QTest::keyClicks(target, "reply");
    // Longer than the list interval.
    QTest::qWait(3500);
    QCOMPARE(server.requests().size(), held ? 1 : 2);
    if (held) {
        QCOMPARE(form->cycle().phase(), Phase::HeldForTyping);
        QVERIFY2(statusOf(*form).startsWith(QStringLiteral("正在输入")),
                 qPrintable(statusOf(*form)));
    }
    window.stop();
}

void TestCycleEndToEnd::personAtTheWindowWakesTheResting()
{
    LocalHttpServer server;
    CyclingWindow window(server, {"/ticking/x"}, "60");
    window.engine().setRestAfter(std::chrono::milliseconds(1500));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(window.engine().resting(), 15000);
    const qsizetype atRest = server.requestedPaths().count("/tick/x");
    // A key in the window's own boxes says someone is there.
    QTest::keyClick(window.driver().addressBox(), Qt::Key_End);
    QVERIFY(!window.engine().resting());
    QTRY_VERIFY_WITH_TIMEOUT(server.requestedPaths().count("/tick/x") > atRest + 3, 5000);
    window.stop();
}

void TestCycleEndToEnd::longAddressIsOpenedWhole()
{
    // A forum topic with its Chinese title in the address, far wider than
    // the list box: opened whole, and the entry after it too.
    LocalHttpServer server;
    const QString longPath =
        QStringLiteral("/page/") + QStringLiteral("%E6%96%B0%E6%89%8B-").repeated(20);
    CyclingWindow window(server, {longPath, "/page/after"}, "1");
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = window.driver().listBox();
    QVERIFY(list->fontMetrics().horizontalAdvance(server.url(longPath).toString()) >
            list->viewport()->width());
    QCOMPARE(list->lineCount(), 2);
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(window.cycle().pass() >= 2, 20000);
    window.stop();
    QCOMPARE(server.requestedPaths().mid(0, 2), QStringList({longPath, "/page/after"}));
}

void TestCycleEndToEnd::pageAPersonClickedRunsOnAndIsInTheHistory()
{
    // A link clicked in the pane opens a page that pings its server: it is a
    // person's, so it never rests, and the history has a line of its own
    // for it, a person's, after the list entry's.
    LocalHttpServer server;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.log"));
    {
        CyclingWindow window(server, {"/goto/ticking/x"}, "60");
        window.useHistory(path);
        window.engine().setRestAfter(std::chrono::milliseconds(1000));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy loaded(&window.engine(), &PageEngine::loadEnded);
        window.start();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 15000);
        QTest::qWait(200); // once the page is drawn
        BrowserPane *pane = window.pane();
        QTest::mouseClick(pane->focusProxy(), Qt::LeftButton, {}, pane->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 15000);
        const qsizetype ticks = server.requestedPaths().count("/tick/x");
        QTest::qWait(3000);
        QVERIFY(!window.engine().resting());
        QVERIFY(server.requestedPaths().count("/tick/x") > ticks + 10);
        window.stop();
    } // the history is all written when the window goes
    const QList<HistoryEntry> latest = readHistory(path).latest; // newest first
    QCOMPARE(latest.size(), 2);
    QCOMPARE(latest[1].pass, 1);
    QCOMPARE(latest[1].line, 1);
    QVERIFY2(latest[1].address.endsWith(u"/goto/ticking/x"), qPrintable(latest[1].address));
    QCOMPARE(latest[0].pass, 0);
    QCOMPARE(latest[0].line, 0);
    QCOMPARE(QUrl(latest[0].address).path(), QStringLiteral("/ticking/x"));
}

void TestCycleEndToEnd::failedOpeningShowsAsFailed_data()
{
    // Entries that reach no server; the engine shows a page of its own for
    // them, which is not what the opening came to.
    QTest::addColumn<QString>("address");
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    QTest::newRow("connection refused")
        << QStringLiteral("http://127.0.0.1:%1/closed").arg(closed.serverPort());
    QTest::newRow("unsafe port") << "http://127.0.0.1:6000/x11";
}

void TestCycleEndToEnd::failedOpeningShowsAsFailed()
{
    QFETCH(QString, address);
    TForm1 form(testEngine());
    form.show();
    const WindowDriver window(form);
    window.setList({address});
    window.setPauses("60", "1");
    window.start();
    QTRY_VERIFY_WITH_TIMEOUT(form.cycle().pass() == 1 && form.cycle().phase() == Phase::Waiting,
                             15000);
    QVERIFY2(statusOf(form).contains(QStringLiteral("上次：载入失败")), qPrintable(statusOf(form)));
    window.stop();
}

QTEST_MAIN(TestCycleEndToEnd)
#include "tst_CycleEndToEnd.moc"
