/*
 * Runs addressToOpen over a table of typed texts and compares each result with the address
 * expected. Complete addresses pass through, a missing scheme becomes http, and bare paths, empty
 * text and malformed input end at about:blank.
 */
#include "browsing/AddressToOpen.h"

#include <QTest>

class TestAddressToOpen : public QObject
{
    Q_OBJECT
private slots:
    void addressForText_data();
    void addressForText();
};

void TestAddressToOpen::addressForText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("as typed") << "http://bbs.example.com/forum.php?mod=1"
                              << "http://bbs.example.com/forum.php?mod=1";
    QTest::newRow("start text of the address box") << "http://www."
                                                   << "http://www.";
    QTest::newRow("blanks around") << "  http://a.example/x \t"
                                   << "http://a.example/x";
    QTest::newRow("bare host name") << "bbs.example.com"
                                    << "http://bbs.example.com";
    // A plain URL parse would take "localhost" before the colon for a scheme, so the port form
    // needs its own row.
    QTest::newRow("host and port") << "localhost:8080/forum"
                                   << "http://localhost:8080/forum";
    QTest::newRow("explicit file address") << "file:///tmp/list.html"
                                           << "file:///tmp/list.html";
    // A local file opens only when file: is spelled out, as in the row above; a path alone does
    // not reach the disk.
    QTest::newRow("bare path") << "/etc/passwd"
                               << "about:blank";
    QTest::newRow("bare path after blanks") << "  /home/user/page.html"
                                            << "about:blank";
    QTest::newRow("empty") << ""
                           << "about:blank";
    QTest::newRow("malformed") << "http://[::1"
                               << "about:blank";
    QTest::newRow("Chinese path") << QStringLiteral("http://a.example/论坛")
                                  << QStringLiteral("http://a.example/论坛");
}

void TestAddressToOpen::addressForText()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    // Compared as QUrl, so percent-encoding of the Chinese path makes no difference.
    QCOMPARE(addressToOpen(text), QUrl(address));
}

QTEST_GUILESS_MAIN(TestAddressToOpen)
#include "tst_AddressToOpen.moc"
