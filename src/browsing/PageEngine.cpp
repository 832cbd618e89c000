#include "browsing/PageEngine.h"

#include "browsing/PageLook.h"

#include <QPointer>

PageEngine::PageEngine(QObject *parent) : QObject(parent)
{
    m_lookWait.setSingleShot(true);
    m_lookWait.setInterval(lookTime);
    // A renderer that does not answer must not hold up the cycle.
    connect(&m_lookWait, &QTimer::timeout, this, &PageEngine::tellLoadEnded);
}

void PageEngine::reportLoadEnd(const LoadOutcome &outcome)
{
    beginOpening();
    m_lastOutcome = outcome;
    if (outcome.kind != LoadOutcome::Kind::Finished) {
        emit loadEnded(m_lastOutcome);
        return;
    }
    m_lookWait.start();
    lookAtPage(pageLookScript(m_loginText),
               [self = QPointer(this), look = ++m_looks](const QVariant &answer) {
                   if (!self || look != self->m_looks || !self->m_lookWait.isActive())
                       return;
                   if (const std::optional<PageLook> seen = pageLookFrom(answer)) {
                       self->m_lastOutcome.signs = seen->signs;
                       if (seen->httpStatus > 0)
                           self->m_lastOutcome.httpStatus = seen->httpStatus;
                   }
                   self->tellLoadEnded();
               });
}

void PageEngine::beginOpening()
{
    if (m_lookWait.isActive())
        tellLoadEnded();
}

void PageEngine::tellLoadEnded()
{
    m_lookWait.stop();
    ++m_looks;
    emit loadEnded(m_lastOutcome);
}
