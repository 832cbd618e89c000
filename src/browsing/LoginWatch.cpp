#include "browsing/LoginWatch.h"

void LoginWatch::setLoginText(const QString &text)
{
    if (text == m_loginText)
        return;
    m_loginText = text;
    restart();
}

void LoginWatch::restart()
{
    m_passwordFieldAtFirst.clear();
    m_state = State::NotJudged;
    m_lostAtLine = 0;
    m_lostAt = {};
}

LoginWatch::Verdict LoginWatch::judge(int line, const QString &address, const LoadOutcome &outcome)
{
    if (line <= 0)
        return {State::Off, Change::None};
    if (!outcome.served() || !outcome.signs)
        return {State::NotJudged, Change::None};
    const State page = pageState(address, *outcome.signs);
    Change change = Change::None;
    if (page == State::Lost && m_state != State::Lost) {
        change = Change::Lost;
        m_lostAtLine = line;
        m_lostAt = outcome.at;
    } else if (page == State::Ok && m_state == State::Lost) {
        change = Change::Restored;
    }
    if (page == State::Ok || page == State::Lost)
        m_state = page;
    return {page, change};
}

LoginWatch::State LoginWatch::pageState(const QString &address, const PageSigns &signs)
{
    if (!m_loginText.isEmpty())
        return signs.loginText ? State::Ok : State::Lost;
    const auto first = m_passwordFieldAtFirst.constFind(address);
    if (first == m_passwordFieldAtFirst.cend()) {
        m_passwordFieldAtFirst.insert(address, signs.passwordField);
        return signs.passwordField ? State::Off : State::Ok;
    }
    if (*first)
        return State::Off;
    return signs.passwordField ? State::Lost : State::Ok;
}
