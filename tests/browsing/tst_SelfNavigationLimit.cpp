#include "browsing/SelfNavigationLimit.h"

#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

// A page's own moves: the first after an opening at once, then at most one
// per interval, those in between dropped and told once per page.
class TestSelfNavigationLimit : public QObject
{
    Q_OBJECT
private slots:
    void letsThroughAtMostOncePerInterval_data();
    void letsThroughAtMostOncePerInterval();
};

void TestSelfNavigationLimit::letsThroughAtMostOncePerInterval_data()
{
    // Steps, with an interval of 300 ms: "move" (the page moves on by
    // itself), "open" (the program or a person opens a page), "wait <ms>".
    // Answers: what each "move" got, y or n. Told: the lines on stderr.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("told");
    QTest::newRow("the first at once") << "move"
                                       << "y" << 0;
    QTest::newRow("one straight after it dropped") << "move,move,move"
                                                   << "y,n,n" << 1;
    QTest::newRow("one after the interval") << "move,wait 400,move"
                                            << "y,y" << 0;
    QTest::newRow("the interval counts from the last let through")
        << "move,wait 200,move,wait 200,move"
        << "y,n,y" << 1;
    QTest::newRow("an opening starts afresh") << "move,move,open,move,move"
                                              << "y,n,y,n" << 2;
    QTest::newRow("told once per page") << "move,move,wait 400,move,move"
                                        << "y,n,y,n" << 1;
    QTest::newRow("no interval") << "interval 0,move,move,move"
                                 << "y,y,y" << 0;
}

void TestSelfNavigationLimit::letsThroughAtMostOncePerInterval()
{
    QFETCH(QString, steps);
    QFETCH(QString, answers);
    QFETCH(int, told);
    for (int i = 0; i < told; ++i)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("held back http://forum.example/a going to "
                                                "http://forum.example/a by itself.* 0.3 s"));
    SelfNavigationLimit limit(300ms);
    const QUrl page(QStringLiteral("http://forum.example/a"));
    QStringList got;
    for (const QString &step : steps.split(u',')) {
        if (step == u"move")
            got << (limit.letThrough(page, page) ? "y" : "n");
        else if (step == u"open")
            limit.pageOpened();
        else if (step.startsWith(u"interval "))
            limit.setInterval(std::chrono::milliseconds(step.section(u' ', 1).toInt()));
        else
            QTest::qWait(step.section(u' ', 1).toInt());
    }
    QCOMPARE(got.join(u','), answers);
}

QTEST_GUILESS_MAIN(TestSelfNavigationLimit)
#include "tst_SelfNavigationLimit.moc"
