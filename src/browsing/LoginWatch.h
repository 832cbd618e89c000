#pragma once

#include "browsing/LoadOutcome.h"

#include <QHash>
#include <QString>
#include <QTime>

// Tells from the pages the cycle opens whether the forum still takes the
// user for logged in. Each list page is judged against its own earlier looks
// only, never against another page. A page that shows the signs of a
// logged-in visitor (a link or button to log out; the login text, where one
// is set) and no password field is logged in, and the watch keeps its signs;
// the page is lost when the sign it kept (the way to log out where it had
// one, else the login text) is gone, or a password field has come. A page
// that has not shown such signs cannot tell and says nothing, and never
// restores. What each page kept outlives Start, and the program through
// knownSigns(), so that a login lost while it was stopped is noticed at the
// first pass.
//
// The watch is lost while any page it can judge is lost, and logged in again
// once every lost page shows its signs again: one change at a time, never one
// per pass. A page that failed, was given up or answered with an error status
// says nothing, nor does a page a person opened.
class LoginWatch
{
public:
    enum class State {
        Ok,
        Lost,
        NotJudged, // the load did not give a page to judge
        Off,       // nothing to judge by: a person's opening, or a page that
                   // has not shown the signs of a logged-in visitor
    };
    // What a judgement changed, for whoever tells the user.
    enum class Change { None, Lost, Restored };

    struct Verdict
    {
        State state = State::Off;
        Change change = Change::None;
        bool signsKept = false; // the page's kept signs are new: worth storing
    };

    // Empty for none; a new text starts the watch afresh, what the pages
    // kept included.
    void setLoginText(const QString &text);
    const QString &loginText() const { return m_loginText; }

    // At Start: no page is taken for lost any more; what each page kept stays.
    void restart();

    // An opening of list line `line` (from 1; 0 for a person's opening) of
    // `address` that ended as `outcome` did.
    Verdict judge(int line, const QString &address, const LoadOutcome &outcome);

    // The watch's view since the last Start: Lost while a page is, Ok once a
    // page was judged logged in, NotJudged before.
    State state() const;
    // Where and when the login was found lost, while state() is Lost.
    int lostAtLine() const { return m_lostAtLine; }
    QTime lostAt() const { return m_lostAt; }

    // The signs each page showed when last logged in, by address.
    const QHash<QString, PageSigns> &knownSigns() const { return m_known; }
    void setKnownSigns(QHash<QString, PageSigns> known) { m_known = std::move(known); }

private:
    State pageState(const QString &address, const PageSigns &signs, bool *kept);

    QString m_loginText;
    QHash<QString, PageSigns> m_known;
    QHash<QString, int> m_lost; // the pages found lost since Start, with their lines
    bool m_judgedOk = false;
    int m_lostAtLine = 0;
    QTime m_lostAt;
};
