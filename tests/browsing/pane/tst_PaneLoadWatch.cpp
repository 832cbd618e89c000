#include "browsing/pane/PaneLoadWatch.h"

#include <QCoreApplication>
#include <QTest>

// The watch of one opening in the pane, fed what the engine reports of the
// main frame, in the order it reports it.
class TestPaneLoadWatch : public QObject
{
    Q_OBJECT
private slots:
    void tellsTheOpeningsLoadFromThePagesOwn_data();
    void tellsTheOpeningsLoadFromThePagesOwn();
};

void TestPaneLoadWatch::tellsTheOpeningsLoadFromThePagesOwn_data()
{
    // The page left is /left. Each step: what happens, and what the watch
    // answers where it answers. "request /x": the pane asks for /x;
    // "person": a person's click is being loaded; "turn": the event loop
    // turns; "pane-nav /x" and "page-nav /x": a navigation the pane or the
    // page asks for, answered "ends" where it ends the opening, else "goes";
    // "created /x": a document, while the page asks for the pane's request,
    // and "created-left /x" while it asks for the page left, answered
    // "again" where the opening's request must be made again, else "kept";
    // "loaded": its load event; "finished": a load's end, answered "its"
    // where it is the opening's, else "not".
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("an end reported before the request was taken is the page left's")
        << QStringList{"request /a", "finished:not", "turn", "finished:its"};
    QTest::newRow("the page left reloads itself over the opening")
        << QStringList{"request /a", "pane-nav /a:goes", "created-left /left:again"};
    QTest::newRow("the opening's document, then its redirect, then the page moves on")
        << QStringList{"request /a",      "pane-nav /a:goes", "created /a:kept", "page-nav /b:goes",
                       "created /b:kept", "loaded",           "page-nav /c:ends"};
    QTest::newRow("reloads itself before its load event")
        << QStringList{"request /a", "pane-nav /a:goes", "created /a:kept", "page-nav /a:ends"};
    QTest::newRow("documents before the pane's navigation are not the opening's")
        << QStringList{"request /a", "created /x:kept", "loaded", "page-nav /x:goes"};
    QTest::newRow("a person's click is an opening of its own")
        << QStringList{"person", "finished:not", "created /p:kept", "loaded",
                       "turn",   "finished:its", "page-nav /q:ends"};
}

void TestPaneLoadWatch::tellsTheOpeningsLoadFromThePagesOwn()
{
    QFETCH(QStringList, steps);

    const QUrl site(QStringLiteral("http://127.0.0.1:1"));
    const QUrl left = site.resolved(QStringLiteral("/left"));
    PaneLoadWatch watch(left);
    QUrl requested = left;
    for (const QString &step : steps) {
        const QString action = step.section(u':', 0, 0);
        const QString answer = step.section(u':', 1);
        const QString kind = action.section(u' ', 0, 0);
        const QUrl address = site.resolved(action.section(u' ', 1));
        QString answered;
        if (kind == u"request") {
            watch.requested(address);
            requested = address;
        } else if (kind == u"person") {
            watch.personNavigated();
        } else if (kind == u"turn") {
            QCoreApplication::processEvents();
        } else if (kind == u"pane-nav" || kind == u"page-nav") {
            answered = watch.navigationRequested(kind == u"pane-nav", address) ? "ends" : "goes";
        } else if (kind == u"created" || kind == u"created-left") {
            answered = watch.documentCreated(address, kind == u"created" ? requested : left)
                           ? "again"
                           : "kept";
        } else if (kind == u"loaded") {
            watch.documentLoaded();
        } else if (kind == u"finished") {
            answered = watch.loadFinished() ? "its" : "not";
        } else {
            QFAIL(qPrintable(step));
        }
        QVERIFY2(answered == answer, qPrintable(step + QStringLiteral(" → ") + answered));
    }
}

QTEST_GUILESS_MAIN(TestPaneLoadWatch)
#include "tst_PaneLoadWatch.moc"
