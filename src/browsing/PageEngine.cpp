#include "browsing/PageEngine.h"

#include "browsing/PageLook.h"

#include <QPointer>

PageEngine::PageEngine(QObject *parent) : QObject(parent)
{
    m_lookWait.setSingleShot(true);
    m_lookWait.setInterval(lookTime);
    // A renderer that does not answer must not hold up the cycle.
    connect(&m_lookWait, &QTimer::timeout, this, &PageEngine::tellLoadEnded);
    m_restWait.setSingleShot(true);
    connect(&m_restWait, &QTimer::timeout, this, [this] { m_resting = restPage(); });
    connect(this, &PageEngine::personTyped, this, &PageEngine::personPresent);
}

void PageEngine::reportLoadEnd(const LoadOutcome &outcome)
{
    finishLook();
    m_lastOutcome = outcome;
    if (outcome.kind != LoadOutcome::Kind::Finished) {
        tellLoadEnded();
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

void PageEngine::beginOpening(Opener opener)
{
    finishLook();
    m_opener = opener;
    m_loadEnded = false;
    wake();
}

void PageEngine::personPresent()
{
    wake();
    restLater();
}

void PageEngine::finishLook()
{
    if (m_lookWait.isActive())
        tellLoadEnded();
}

void PageEngine::tellLoadEnded()
{
    m_lookWait.stop();
    ++m_looks;
    m_loadEnded = true;
    restLater(); // before the news, which may start the next opening at once
    if (m_lastOutcome.kind == LoadOutcome::Kind::Finished)
        boundSiteStorage();
    emit loadEnded(m_lastOutcome);
}

void PageEngine::boundSiteStorage()
{
    measureSiteStorage([self = QPointer(this)](const QString &site, qint64 bytes) {
        if (!self)
            return;
        for (const QString &over : self->m_storage.measured(site, bytes))
            if (self->clearSiteStorage(over))
                self->m_storage.cleared(over);
    });
}

void PageEngine::restLater()
{
    if (m_loadEnded && m_opener == Opener::Program && m_restAfter > std::chrono::milliseconds(0))
        m_restWait.start(m_restAfter);
}

void PageEngine::wake()
{
    m_restWait.stop();
    if (std::exchange(m_resting, false))
        wakePage();
}
