#include "browsing/chromium/ChromiumLoadWatch.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// The watch of one opening's navigation, fed what the page's main frame
// reports, in the order Chromium reports it.
class TestChromiumLoadWatch : public QObject
{
    Q_OBJECT
private slots:
    void endsWhenTheOpeningsDocumentHasLoaded_data();
    void endsWhenTheOpeningsDocumentHasLoaded();
};

void TestChromiumLoadWatch::endsWhenTheOpeningsDocumentHasLoaded_data()
{
    // Each report: what it is and its arguments. "navigated LOADER" is
    // Page.navigate's reply naming the document, "navigated - ERROR" one
    // without a document; "loaded", "started" (a navigation), "committed"
    // (a document and its address), "answered" (the server's status) and
    // "requested" (a navigation the page asks for) as the page tells them.
    // Expected: how many ends, and the last one's failure and status.
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("ends");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("status");

    QTest::newRow("its document loads")
        << QStringList{"started A", "navigated A", "committed A /a", "loaded A"} << 1 << "" << 0;
    QTest::newRow("ends once") << QStringList{"navigated A", "loaded A", "loaded A"} << 1 << ""
                               << 0;
    QTest::newRow("another document's load is not its own")
        << QStringList{"navigated A", "loaded B"} << 0 << "" << 0;
    QTest::newRow("loaded before the reply")
        << QStringList{"started A", "committed A /a", "loaded A", "navigated A"} << 1 << "" << 0;
    QTest::newRow("no document: a move within the page")
        << QStringList{"navigated -"} << 1 << "" << 0;
    QTest::newRow("failed") << QStringList{"navigated - net::ERR_CONNECTION_REFUSED"} << 1
                            << "net::ERR_CONNECTION_REFUSED" << 0;
    QTest::newRow("error status with an empty body has finished")
        << QStringList{"started A", "answered 404",
                       "navigated - net::ERR_HTTP_RESPONSE_CODE_FAILURE"}
        << 1 << "" << 404;
    QTest::newRow("error status unanswered is a failure")
        << QStringList{"navigated - net::ERR_HTTP_RESPONSE_CODE_FAILURE"} << 1
        << "net::ERR_HTTP_RESPONSE_CODE_FAILURE" << 0;
    QTest::newRow("a document started after it takes its place")
        << QStringList{"started A",      "navigated A", "committed A /a", "started B",
                       "committed B /b", "loaded A",    "loaded B"}
        << 1 << "" << 0;
    QTest::newRow("a late document of the page left is no part of it")
        << QStringList{"navigated A", "committed C /c", "loaded C"} << 0 << "" << 0;
    QTest::newRow("reloads itself before its load event")
        << QStringList{"started A", "navigated A", "committed A /a", "requested /a"} << 1 << ""
        << 0;
    QTest::newRow("moving on elsewhere before its load is a redirect")
        << QStringList{"started A", "navigated A", "committed A /a", "requested /b"} << 0 << ""
        << 0;
}

void TestChromiumLoadWatch::endsWhenTheOpeningsDocumentHasLoaded()
{
    QFETCH(QStringList, reports);
    QFETCH(int, ends);
    QFETCH(QString, failure);
    QFETCH(int, status);

    ChromiumLoadWatch watch(QStringLiteral("P")); // the page left's document loaded last
    QSignalSpy ended(&watch, &ChromiumLoadWatch::ended);
    const QUrl site(QStringLiteral("http://127.0.0.1:1"));
    for (const QString &report : reports) {
        const QStringList word = report.split(u' ');
        const QString &kind = word[0];
        if (kind == u"navigated") {
            QJsonObject result;
            if (word[1] != u"-")
                result.insert(QStringLiteral("loaderId"), word[1]);
            if (word.size() > 2)
                result.insert(QStringLiteral("errorText"), word[2]);
            watch.navigated(result, {});
        } else if (kind == u"started") {
            watch.navigationStarted(word[1]);
        } else if (kind == u"committed") {
            watch.committed(word[1], site.resolved(word[2]));
        } else if (kind == u"loaded") {
            watch.loaded(word[1]);
        } else if (kind == u"answered") {
            watch.documentAnswered(word[1].toInt());
        } else if (kind == u"requested") {
            watch.navigationRequested(site.resolved(word[1]));
        } else {
            QFAIL(qPrintable(report));
        }
    }
    QCOMPARE(ended.count(), ends);
    if (ends > 0) {
        QCOMPARE(ended.last().at(0).toString(), failure);
        QCOMPARE(ended.last().at(1).toInt(), status);
    }
}

QTEST_GUILESS_MAIN(TestChromiumLoadWatch)
#include "tst_ChromiumLoadWatch.moc"
