#pragma once

#include "browsing/LoadOutcome.h"

#include <QHash>
#include <QString>
#include <QTime>

// Tells from the pages the cycle opens whether the forum still takes the
// user for logged in. With a login text (the user's name, say), a page is
// logged in when its visible text holds it. Without one, a list page that
// showed no password field at its first opening after Start and shows one
// now is logged out: forum software puts a login form before guests only. A
// page that failed, was given up or answered with an error status says
// nothing about the login, nor does a page a person opened.
class LoginWatch
{
public:
    enum class State {
        Ok,
        Lost,
        NotJudged, // the load did not give a page to judge
        Off,       // nothing to judge by: a person's opening, or no text and a
                   // page that showed a password field from the start
    };
    // What a judgement changed, for whoever tells the user.
    enum class Change { None, Lost, Restored };

    struct Verdict
    {
        State state = State::Off;
        Change change = Change::None;
    };

    // Empty for none; a new text starts the watch afresh.
    void setLoginText(const QString &text);
    const QString &loginText() const { return m_loginText; }

    // At Start: each page's first opening is looked at anew.
    void restart();

    // An opening of list line `line` (from 1; 0 for a person's opening) of
    // `address` that ended as `outcome` did.
    Verdict judge(int line, const QString &address, const LoadOutcome &outcome);

    // The watch's view since the last Start: Ok or Lost once a page was
    // judged, NotJudged before.
    State state() const { return m_state; }
    // Where and when the login was found lost, while state() is Lost.
    int lostAtLine() const { return m_lostAtLine; }
    QTime lostAt() const { return m_lostAt; }

private:
    State pageState(const QString &address, const PageSigns &signs);

    QString m_loginText;
    // For each page, whether its first opening since Start showed a password field.
    QHash<QString, bool> m_passwordFieldAtFirst;
    State m_state = State::NotJudged;
    int m_lostAtLine = 0;
    QTime m_lostAt;
};
