#include "browsing/pane/SetUpBrowserEngine.h"
#include "main/Startup.h"
#include "main/Unit1.h"
#include "support/LocalHttpServer.h"
#include "support/MessageBoxCatcher.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Start walks a real list in the real browser pane; the server's log shows
// the order of the pages and the pauses between them.
class TestCycleEndToEnd : public QObject
{
    Q_OBJECT
public:
    static void initMain() { setUpBrowserEngine(); } // as the program starts it

private slots:
    void initTestCase();
    void walksTheListWithItsPauses();
    void goesOnWhileAnErrorBoxIsOpen();
};

void TestCycleEndToEnd::initTestCase()
{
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

    TForm1 form;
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
    form.findChild<QPlainTextEdit *>("Memo1")->setPlainText(list.join(u'\n'));
    form.findChild<QLineEdit *>("Edit2")->setText("2"); // loop time
    form.findChild<QLineEdit *>("Edit3")->setText("1"); // list interval
    form.findChild<QPushButton *>("Button2")->click();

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
    form.findChild<QPushButton *>("Button3")->click();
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
    QVERIFY(QDir().mkdir(listFile)); // the save at close fails
    TForm1 form;
    form.show();
    QStringList list = {server.url("/page/a").toString(), server.url("/page/b").toString()};
    form.findChild<QPlainTextEdit *>("Memo1")->setPlainText(list.join(u'\n'));
    form.findChild<QPushButton *>("Button2")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!server.requests().isEmpty(), 15000);

    MessageBoxCatcher catcher(QMessageBox::Ok, 5000);
    const auto before = server.requests().size();
    QVERIFY(!form.close()); // returns once the error box has been answered
    QDir().rmdir(listFile);
    QCOMPARE(catcher.seen.size(), 1);
    QVERIFY2(server.requests().size() >= before + 2, "no page opened while the box was open");
    form.findChild<QPushButton *>("Button3")->click();
}

QTEST_MAIN(TestCycleEndToEnd)
#include "tst_CycleEndToEnd.moc"
