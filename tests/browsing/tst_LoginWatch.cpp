#include "browsing/LoginWatch.h"

#include <QTest>

using State = LoginWatch::State;
using Change = LoginWatch::Change;

namespace {

// One opening: line (0 for a person's), what the page showed ("name",
// "password", "name+password", "nothing"), or how the load ended instead
// ("500", "failed", "timed out", "not looked at").
struct Opening
{
    int line;
    QByteArray page;
};

LoadOutcome outcomeOf(const QByteArray &page)
{
    LoadOutcome outcome(LoadOutcome::Kind::Finished, QTime(21, 5));
    if (page == "failed")
        return LoadOutcome(LoadOutcome::Kind::Failed, QTime(21, 5), QStringLiteral("refused"));
    if (page == "timed out")
        return LoadOutcome(LoadOutcome::Kind::GivenUp, QTime(21, 5));
    if (page == "500") {
        outcome.httpStatus = 500;
        outcome.signs = PageSigns{};
        return outcome;
    }
    if (page != "not looked at")
        outcome.signs = PageSigns{page.contains("name"), page.contains("password")};
    return outcome;
}

} // namespace

Q_DECLARE_METATYPE(QList<Opening>)

class TestLoginWatch : public QObject
{
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void newTextStartsAfresh();
};

void TestLoginWatch::judge_data()
{
    QTest::addColumn<QString>("loginText");
    QTest::addColumn<QList<Opening>>("openings");
    QTest::addColumn<QList<State>>("states");
    QTest::addColumn<QList<Change>>("changes");
    QTest::addColumn<int>("lostAtLine"); // where the watch ends up lost

    const QString name = QStringLiteral("quillfen");
    QTest::newRow("text found") << name << QList<Opening>{{1, "name"}, {2, "name"}}
                                << QList{State::Ok, State::Ok} << QList{Change::None, Change::None}
                                << 0;
    QTest::newRow("text gone, told once, then back")
        << name << QList<Opening>{{1, "name"}, {2, "password"}, {1, "nothing"}, {2, "name"}}
        << QList{State::Ok, State::Lost, State::Lost, State::Ok}
        << QList{Change::None, Change::Lost, Change::None, Change::Restored} << 2;
    QTest::newRow("not found from the start is lost")
        << name << QList<Opening>{{1, "nothing"}} << QList{State::Lost} << QList{Change::Lost} << 1;
    QTest::newRow("failed, timed out, an error status or no look judge nothing")
        << name
        << QList<Opening>{{1, "name"},
                          {2, "failed"},
                          {2, "timed out"},
                          {2, "500"},
                          {2, "not looked at"}}
        << QList{State::Ok, State::NotJudged, State::NotJudged, State::NotJudged, State::NotJudged}
        << QList{Change::None, Change::None, Change::None, Change::None, Change::None} << 0;
    QTest::newRow("a person's opening is not watched")
        << name << QList<Opening>{{1, "name"}, {0, "nothing"}} << QList{State::Ok, State::Off}
        << QList{Change::None, Change::None} << 0;
    QTest::newRow("no text: a password field appearing is lost")
        << QString() << QList<Opening>{{1, "nothing"}, {1, "password"}, {1, "nothing"}}
        << QList{State::Ok, State::Lost, State::Ok}
        << QList{Change::None, Change::Lost, Change::Restored} << 1;
    QTest::newRow("no text: a page with a password field from the start says nothing")
        << QString() << QList<Opening>{{1, "password"}, {1, "password"}, {2, "nothing"}}
        << QList{State::Off, State::Off, State::Ok}
        << QList{Change::None, Change::None, Change::None} << 0;
    QTest::newRow("no text: each page has its own first look")
        << QString() << QList<Opening>{{1, "nothing"}, {2, "password"}, {2, "password"}}
        << QList{State::Ok, State::Off, State::Off}
        << QList{Change::None, Change::None, Change::None} << 0;
}

void TestLoginWatch::judge()
{
    QFETCH(QString, loginText);
    QFETCH(QList<Opening>, openings);
    QFETCH(QList<State>, states);
    QFETCH(QList<Change>, changes);
    QFETCH(int, lostAtLine);

    LoginWatch watch;
    watch.setLoginText(loginText);
    QList<State> seenStates;
    QList<Change> seenChanges;
    for (const Opening &opening : openings) {
        const QString address = QStringLiteral("http://127.0.0.1/forum/%1").arg(opening.line);
        const LoginWatch::Verdict verdict =
            watch.judge(opening.line, address, outcomeOf(opening.page));
        seenStates << verdict.state;
        seenChanges << verdict.change;
    }
    QCOMPARE(seenStates, states);
    QCOMPARE(seenChanges, changes);
    if (watch.state() == State::Lost) {
        QCOMPARE(watch.lostAtLine(), lostAtLine);
        QCOMPARE(watch.lostAt(), QTime(21, 5));
    }
}

void TestLoginWatch::newTextStartsAfresh()
{
    LoginWatch watch;
    watch.setLoginText(QStringLiteral("quillfen"));
    watch.judge(1, QStringLiteral("http://127.0.0.1/forum/1"), outcomeOf("nothing"));
    QCOMPARE(watch.state(), State::Lost);
    watch.setLoginText(QStringLiteral("退出"));
    QCOMPARE(watch.state(), State::NotJudged);
    // Nor does Start keep what the pages showed before it.
    watch.setLoginText({});
    watch.judge(1, QStringLiteral("http://127.0.0.1/forum/1"), outcomeOf("nothing"));
    watch.restart();
    QCOMPARE(
        watch.judge(1, QStringLiteral("http://127.0.0.1/forum/1"), outcomeOf("password")).state,
        State::Off);
}

QTEST_GUILESS_MAIN(TestLoginWatch)
#include "tst_LoginWatch.moc"
