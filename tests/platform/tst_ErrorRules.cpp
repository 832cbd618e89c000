/*
 * Checks two text rules: how a program path becomes an application title, and when an error
 * message gets a full stop added. Both tests are table-driven, with a _data slot supplying input
 * and expected output and the slot of the same name making one comparison per row.
 */
#include "platform/AppTitle.h"
#include "platform/ErrorText.h"

#include <QTest>

class TestErrorRules : public QObject
{
    Q_OBJECT
private slots:
    void title_data();
    void title();
    void fullStop_data();
    void fullStop();
};

void TestErrorRules::title_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The title is the file name up to its first period, with the first character kept as it is
    // and the rest in lower case: TOOL.EXE is cut to TOOL and becomes Tool.
    QTest::newRow("upper case with extension") << "/opt/TOOL.EXE"
                                               << "Tool";
    QTest::newRow("several periods") << "/opt/my.tool.exe"
                                     << "my";
    QTest::newRow("plain name") << "/usr/bin/forumkeeper"
                                << "forumkeeper";
    QTest::newRow("first letter kept") << "/x/ForumKeeper"
                                       << "Forumkeeper";
    // With the period in first place nothing is left before it, so the title is empty.
    QTest::newRow("period first") << "/x/.hidden"
                                  << "";
    QTest::newRow("chinese name") << QStringLiteral("/x/挂论坛ABC.exe")
                                  << QStringLiteral("挂论坛abc");
}

void TestErrorRules::title()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(applicationTitle(path), title);
}

void TestErrorRules::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // A period is added when the last character has a higher code than the period, 0x2E. Letters,
    // digits, the slash (0x2F) and Chinese characters qualify; blank, '!', ')' and ',' lie below
    // it and the period itself is equal, so those messages stay as they are.
    QTest::newRow("letter") << "Cannot open file /x/my.ini"
                            << "Cannot open file /x/my.ini.";
    QTest::newRow("digit") << "Error 5"
                           << "Error 5.";
    QTest::newRow("period") << "Done."
                            << "Done.";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("parenthesis") << "Failed (x)"
                                 << "Failed (x)";
    QTest::newRow("blank") << "Ends in blank "
                           << "Ends in blank ";
    QTest::newRow("slash sorts after period") << "a/"
                                              << "a/.";
    QTest::newRow("comma sorts before period") << "a,"
                                               << "a,";
    QTest::newRow("chinese") << QStringLiteral("无法打开") << QStringLiteral("无法打开.");
    QTest::newRow("empty") << ""
                           << "";
}

void TestErrorRules::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(errorBoxText(message), shown);
}

QTEST_APPLESS_MAIN(TestErrorRules)
#include "tst_ErrorRules.moc"
