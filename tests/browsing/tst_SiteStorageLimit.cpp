/*
 * Gives SiteStorageLimit a series of measured sizes and checks which sites it names for clearing,
 * how often it warns, and how it cuts an address down to its site. The limit decides and the test
 * plays the caller: it reports every site named back through cleared() before the next
 * measurement, so later totals build on what is left.
 */
#include "browsing/SiteStorageLimit.h"

#include <QRegularExpression>
#include <QTest>

// Which sites have their storage cleared: one over its own limit, or the
// largest where all together are over theirs; each said once.
class TestSiteStorageLimit : public QObject
{
    Q_OBJECT
private slots:
    void clearsWhatIsOver_data();
    void clearsWhatIsOver();
    void siteOfAnAddress();
};

void TestSiteStorageLimit::clearsWhatIsOver_data()
{
    // Measurements "site=MiB", in order, with 10 MiB a site and 25 in all;
    // what each one clears, "-" for nothing.
    QTest::addColumn<QStringList>("measurements");
    QTest::addColumn<QStringList>("cleared");
    QTest::addColumn<int>("told");
    QTest::newRow("within") << QStringList{"a=9", "b=9"} << QStringList{"-", "-"} << 0;
    // Over 10 MiB twice and cleared twice, but told once.
    QTest::newRow("one over its own")
        << QStringList{"a=11", "a=0", "a=12"} << QStringList{"a", "-", "a"} << 1;
    // 9, 8 and 7 make 24, still within 25. The 6 for d brings 30, and clearing a, the largest,
    // leaves 21, so no other site goes.
    QTest::newRow("all together over: the largest go")
        << QStringList{"a=9", "b=8", "c=7", "d=6"} << QStringList{"-", "-", "-", "a"} << 1;
}

void TestSiteStorageLimit::clearsWhatIsOver()
{
    QFETCH(QStringList, measurements);
    QFETCH(QStringList, cleared);
    QFETCH(int, told);
    // Announced ahead, since QTest fails a test whose expected message does not come.
    for (int i = 0; i < told; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cleared what http://.* kept"));
    SiteStorageLimit limit;
    limit.setLimits(qint64(10) << 20, qint64(25) << 20);
    QStringList got;
    for (const QString &measurement : measurements) {
        const QString site = QStringLiteral("http://") + measurement.section(u'=', 0, 0);
        QStringList over = limit.measured(site, measurement.section(u'=', 1).toLongLong() << 20);
        for (const QString &each : std::as_const(over))
            limit.cleared(each);
        got << (over.isEmpty() ? QStringLiteral("-")
                               : over.join(u',').remove(QStringLiteral("http://")));
    }
    QCOMPARE(got, cleared);
}

void TestSiteStorageLimit::siteOfAnAddress()
{
    // User, path, query and fragment go; scheme, host and the explicit port stay.
    QCOMPARE(SiteStorageLimit::siteOf(QUrl("https://user@forum.example:8443/t/1?x#y")),
             QStringLiteral("https://forum.example:8443"));
    QCOMPARE(SiteStorageLimit::siteOf(QUrl("http://forum.example/")),
             QStringLiteral("http://forum.example"));
    QCOMPARE(SiteStorageLimit::siteOf(QUrl("about:blank")), QString());
}

QTEST_GUILESS_MAIN(TestSiteStorageLimit)
#include "tst_SiteStorageLimit.moc"
