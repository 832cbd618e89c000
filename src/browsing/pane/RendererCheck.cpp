#include "browsing/pane/RendererCheck.h"

#include <QCoreApplication>

#include <csignal>
#include <utility>

RendererCheck::RendererCheck()
{
    m_waitForAnswer.setSingleShot(true);
    connect(&m_waitForAnswer, &QTimer::timeout, this, &RendererCheck::onNoAnswer);
}

void RendererCheck::check(QWebEnginePage *page, std::function<void()> then)
{
    m_waiting.push_back(std::move(then));
    if (m_waitForAnswer.isActive())
        return;
    m_page = page;
    m_renderer = page->renderProcessPid();
    if (m_renderer <= 0) {
        done();
        return;
    }
    m_shown = page->url();
    const quint64 question = ++m_question;
    // The page's text rather than a script: a script run in a page about to
    // be left holds back the collection of the pages left behind, about
    // 50 MiB more at the peak over ten real pages. The text runs no script.
    page->toPlainText([self = QPointer(this), question](const QString &) {
        if (!self || !self->m_waitForAnswer.isActive() || question != self->m_question)
            return;
        self->m_waitForAnswer.stop();
        self->done();
    });
    m_waitForAnswer.start(answerTime);
}

void RendererCheck::onNoAnswer()
{
    // A renderer that has ended meanwhile (killed, crashed) is no longer the
    // page's: its process number may already be another's.
    if (!m_page || m_page->renderProcessPid() != m_renderer) {
        done();
        return;
    }
    qWarning().noquote() << QCoreApplication::applicationName() + u':'
                         << "ended the renderer of a page that did not answer:"
                         << m_shown.toString();
    ::kill(static_cast<pid_t>(m_renderer), SIGKILL);
    done();
}

void RendererCheck::done()
{
    for (const auto &then : std::exchange(m_waiting, {}))
        then();
}
