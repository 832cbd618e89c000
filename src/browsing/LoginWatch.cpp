#include "browsing/LoginWatch.h"

void LoginWatch::setLoginText(const QString &text)
{
    if (text == m_loginText)
        return;
    m_loginText = text;
    m_known.clear();
    restart();
}

void LoginWatch::restart()
{
    m_lost.clear();
    m_judgedOk = false;
    m_lostAtLine = 0;
    m_lostAt = {};
}

LoginWatch::State LoginWatch::state() const
{
    if (!m_lost.isEmpty())
        return State::Lost;
    return m_judgedOk ? State::Ok : State::NotJudged;
}

LoginWatch::Verdict LoginWatch::judge(int line, const QString &address, const LoadOutcome &outcome)
{
    if (line <= 0)
        return {State::Off, Change::None};
    if (!outcome.served() || !outcome.signs)
        return {State::NotJudged, Change::None};
    Verdict verdict;
    verdict.state = pageState(address, *outcome.signs, &verdict.signsKept);
    if (verdict.state == State::Lost) {
        if (m_lost.isEmpty()) {
            verdict.change = Change::Lost;
            m_lostAtLine = line;
            m_lostAt = outcome.at;
        }
        m_lost.insert(address, line);
    } else if (verdict.state == State::Ok) {
        m_judgedOk = true;
        if (m_lost.remove(address) > 0) {
            if (m_lost.isEmpty())
                verdict.change = Change::Restored;
            else if (line == m_lostAtLine)
                m_lostAtLine = *m_lost.cbegin(); // where it is still lost
        }
    }
    return verdict;
}

LoginWatch::State LoginWatch::pageState(const QString &address, const PageSigns &signs, bool *kept)
{
    const PageSigns seen{!m_loginText.isEmpty() && signs.loginText, signs.passwordField,
                         signs.logOut};
    const bool loggedIn = (seen.logOut || seen.loginText) && !seen.passwordField;
    const auto known = m_known.find(address);
    if (known != m_known.end()) {
        // The strongest sign it had: a guest never gets a way to log out,
        // while a page may name the user to guests (their own post).
        const bool signGone = known->logOut ? !seen.logOut : !seen.loginText;
        if (signGone || seen.passwordField)
            return State::Lost;
    } else if (!loggedIn) {
        return State::Off; // it has never shown what it would lose
    }
    if (known == m_known.end() || *known != seen) {
        m_known.insert(address, seen);
        *kept = true;
    }
    return State::Ok;
}
