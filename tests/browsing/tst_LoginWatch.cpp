/*
 * Feeds LoginWatch a series of made-up page loads and checks how it judges each one and when it
 * announces that a login is lost or restored. Short words such as "name+logout" describe the
 * pages, and outcomeOf() turns them into the load outcomes the watch takes. The table in
 * judge_data() covers single series on a fresh watch, and the two tests after judge() cover what a
 * new login text, a restart and a handover of known signs keep or drop. Order matters throughout,
 * because a page is judged against what it showed earlier.
 */
#include "browsing/LoginWatch.h"

#include <QTest>

using State = LoginWatch::State;
using Change = LoginWatch::Change;

namespace {

// One opening: line (0 for a person's), what the page showed ("name",
// "password", "logout" and their mixes joined by "+", "nothing"), or how the
// load ended instead ("500", "failed", "timed out", "not looked at").
struct Opening
{
    int line;
    QByteArray page;
};

// Builds the outcome in three forms the watch has to tell apart: signs left unset ("failed",
// "timed out", "not looked at"), signs set but all false ("nothing"), and all false together with
// an error status ("500"). The last must not pass for a page that lost its login.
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
    // Matches by substring, so "name+logout" gives true, false, true, and "nothing" gives three
    // times false. A new word for a page must not contain one of these three by accident.
    if (page != "not looked at")
        outcome.signs =
            PageSigns{page.contains("name"), page.contains("password"), page.contains("logout")};
    return outcome;
}

} // namespace

// Lets a list of openings travel through a QTest column. The macro has to stand outside the
// unnamed namespace and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(QList<Opening>)

class TestLoginWatch : public QObject
{
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void newTextStartsAfresh();
    void startKeepsWhatPagesShowed();
};

void TestLoginWatch::judge_data()
{
    QTest::addColumn<QString>("loginText");
    QTest::addColumn<QList<Opening>>("openings");
    QTest::addColumn<QList<State>>("states");
    QTest::addColumn<QList<Change>>("changes");
    // Compared just where the watch ends up lost; rows that end otherwise carry 0.
    QTest::addColumn<int>("lostAtLine"); // where the watch ends up lost

    const QString name = QStringLiteral("quillfen");
    QTest::newRow("text found") << name << QList<Opening>{{1, "name"}, {2, "name"}}
                                << QList{State::Ok, State::Ok} << QList{Change::None, Change::None}
                                << 0;
    QTest::newRow("text gone: told once, back once every page has it again")
        << name << QList<Opening>{{1, "name"},    {2, "name"}, {2, "password"},
                                  {1, "nothing"}, {2, "name"}, {1, "name"}}
        << QList{State::Ok, State::Ok, State::Lost, State::Lost, State::Ok, State::Ok}
        << QList{Change::None, Change::None, Change::Lost,
                 Change::None, Change::None, Change::Restored}
        << 0;
    QTest::newRow("still lost where the page found lost first comes back")
        << name
        << QList<Opening>{{1, "name"}, {2, "name"}, {1, "nothing"}, {2, "nothing"}, {1, "name"}}
        << QList{State::Ok, State::Ok, State::Lost, State::Lost, State::Ok}
        << QList{Change::None, Change::None, Change::Lost, Change::None, Change::None} << 2;
    QTest::newRow("a page that never showed the text cannot tell")
        << name << QList<Opening>{{1, "nothing"}, {2, "password"}, {1, "nothing"}}
        << QList{State::Off, State::Off, State::Off}
        << QList{Change::None, Change::None, Change::None} << 0;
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
    // The name is on the page all three times; the missing way out alone makes the second opening
    // lost.
    QTest::newRow("a page that names the user to guests: the way out tells")
        << name << QList<Opening>{{1, "name+logout"}, {1, "name"}, {1, "name+logout"}}
        << QList{State::Ok, State::Lost, State::Ok}
        << QList{Change::None, Change::Lost, Change::Restored} << 1;
    QTest::newRow("no text: the way out gone is lost")
        << QString() << QList<Opening>{{1, "logout"}, {1, "password"}, {1, "logout"}}
        << QList{State::Ok, State::Lost, State::Ok}
        << QList{Change::None, Change::Lost, Change::Restored} << 1;
    QTest::newRow("no text: a password field beside the way out is lost")
        << QString() << QList<Opening>{{1, "logout"}, {1, "logout+password"}}
        << QList{State::Ok, State::Lost} << QList{Change::None, Change::Lost} << 1;
    QTest::newRow("no text: the text is no sign")
        << QString() << QList<Opening>{{1, "name"}, {1, "nothing"}} << QList{State::Off, State::Off}
        << QList{Change::None, Change::None} << 0;
    QTest::newRow("no text: a page with no signs says nothing")
        << QString() << QList<Opening>{{1, "nothing"}, {1, "password"}, {1, "nothing"}}
        << QList{State::Off, State::Off, State::Off}
        << QList{Change::None, Change::None, Change::None} << 0;
    QTest::newRow("each page against itself alone")
        << QString()
        << QList<Opening>{{1, "logout"}, {2, "password"}, {2, "password"}, {1, "logout"}}
        << QList{State::Ok, State::Off, State::Off, State::Ok}
        << QList{Change::None, Change::None, Change::None, Change::None} << 0;
    QTest::newRow("one change for many pages, each pass")
        << QString()
        << QList<Opening>{{1, "logout"},   {2, "logout"},   {1, "password"}, {2, "password"},
                          {1, "password"}, {2, "password"}, {1, "logout"},   {2, "logout"}}
        << QList{State::Ok,   State::Ok,   State::Lost, State::Lost,
                 State::Lost, State::Lost, State::Ok,   State::Ok}
        << QList{Change::None, Change::None, Change::Lost, Change::None,
                 Change::None, Change::None, Change::None, Change::Restored}
        << 0;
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
        // The same line gives the same address each time, so a later opening of it meets what that
        // page showed before.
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
        // The time expected is the one outcomeOf() puts on the load, not the time at which the
        // test runs.
        QCOMPARE(watch.lostAt(), QTime(21, 5));
    }
}

void TestLoginWatch::newTextStartsAfresh()
{
    const QString page = QStringLiteral("http://127.0.0.1/forum/1");
    LoginWatch watch;
    watch.setLoginText(QStringLiteral("quillfen"));
    watch.judge(1, page, outcomeOf("name"));
    watch.judge(1, page, outcomeOf("nothing"));
    QCOMPARE(watch.state(), State::Lost);
    watch.setLoginText(QStringLiteral("退出"));
    QCOMPARE(watch.state(), State::NotJudged);
    QVERIFY(watch.knownSigns().isEmpty());
    // The same page was Lost under the old text. With its signs forgotten there is nothing to
    // compare with, so it is Off.
    QCOMPARE(watch.judge(1, page, outcomeOf("nothing")).state, State::Off);
}

void TestLoginWatch::startKeepsWhatPagesShowed()
{
    // A login lost while the cycle was stopped (or the program: see
    // knownSigns()) is noticed at the first look after Start.
    const QString page = QStringLiteral("http://127.0.0.1/forum/1");
    LoginWatch watch;
    // The first look brings signs worth keeping; the second shows the same ones and reports
    // nothing new.
    QVERIFY(watch.judge(1, page, outcomeOf("logout")).signsKept);
    QVERIFY(!watch.judge(1, page, outcomeOf("logout")).signsKept);
    const QHash<QString, PageSigns> known = watch.knownSigns();
    // Resets the state but not the signs, which is why the password page below is a loss at once
    // and not Off.
    watch.restart();
    QCOMPARE(watch.state(), State::NotJudged);
    QCOMPARE(watch.judge(1, page, outcomeOf("password")).change, Change::Lost);

    // Stands for the next run of the program. It has judged nothing itself, so the Lost at its
    // first look can come from the handed-over signs alone.
    LoginWatch nextRun;
    nextRun.setKnownSigns(known);
    const LoginWatch::Verdict verdict = nextRun.judge(1, page, outcomeOf("password"));
    QCOMPARE(verdict.state, State::Lost);
    QCOMPARE(verdict.change, Change::Lost);
}

QTEST_GUILESS_MAIN(TestLoginWatch)
#include "tst_LoginWatch.moc"
