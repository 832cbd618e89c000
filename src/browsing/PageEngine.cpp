#include "browsing/PageEngine.h"

#include "browsing/PageLook.h"
#include "platform/ProcessTree.h"

#include <QCoreApplication>
#include <QDebug>

PageEngine::PageEngine(QObject *parent) : QObject(parent)
{
    m_answerWait.setSingleShot(true);
    m_answerWait.setInterval(answerTime);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        rendererDidNotAnswer();
        onRendererAnswered(); // or ended: the engine navigates once it can
    });
    m_lookWait.setSingleShot(true);
    m_lookWait.setInterval(lookTime);
    // A renderer that does not answer must not hold up the cycle.
    connect(&m_lookWait, &QTimer::timeout, this, [this] { tellEnd(m_looking); });
    m_restWait.setSingleShot(true);
    connect(&m_restWait, &QTimer::timeout, this, [this] { m_resting = restPage(); });
    connect(this, &PageEngine::personTyped, this, &PageEngine::personPresent);
}

void PageEngine::openAddress(const QString &text, Opener opener, ListPlace place)
{
    finishLook();
    // Sent ahead of the opening's own steps: a paused renderer would hold
    // up the navigation.
    wake();
    // The page being left is stopped first, so that a load of its own cannot
    // take the opening's place.
    stopLoading();
    Opening *opening = beginOpening(opener, text, place);
    endRendererOverMemoryLimit();
    // A renderer that does not answer would never show the page; the engine
    // would give the page to that same renderer where it is of the same site.
    m_toNavigate = opening;
    askRendererThenNavigate();
}

Opening *PageEngine::beginPersonOpening(const QString &address)
{
    finishLook();
    wake();
    Opening *opening = beginOpening(Opener::Person, address, {});
    emit personOpened(address);
    return opening;
}

Opening *PageEngine::beginOpening(Opener opener, const QString &address, ListPlace place)
{
    // An opening a newer one replaced before it ended is not told of.
    if (m_opening)
        m_opening->deleteLater();
    m_opening = new Opening(opener, address, place, m_loadTimeLimit, this);
    m_told = false;
    m_toNavigate = nullptr;
    m_selfNavigations.pageOpened();
    connect(m_opening, &Opening::overrun, this, [this, opening = m_opening.get()] {
        if (opening == m_opening)
            onOverrun();
    });
    connect(m_opening, &Opening::loadEnded, this,
            [this, opening = m_opening.get()] { lookAt(opening); });
    openingBegan(*m_opening);
    return m_opening;
}

void PageEngine::endRendererOverMemoryLimit()
{
    // The engine would keep the renderer, and what a huge page left in it,
    // for the pages of the same site that follow. Ours is the one of any
    // size; one that is still there after it was ended is not our page's
    // (a tab a person opened in the browser's window) and is left alone.
    for (const qint64 renderer : pageRenderers()) {
        const qint64 bytes = ProcessTree::residentKiB(pid_t(renderer)) * 1024;
        if (bytes <= m_rendererMemoryLimit || m_notOurRenderers.contains(renderer))
            continue;
        if (renderer == m_oversizedRenderer) {
            m_notOurRenderers.insert(renderer);
            continue;
        }
        qWarning().noquote()
            << QCoreApplication::applicationName() + u':'
            << QStringLiteral("ended the page's renderer, which held %1 MiB").arg(bytes >> 20);
        m_oversizedRenderer = renderer;
        endRenderer(renderer);
        return;
    }
}

void PageEngine::askRendererThenNavigate()
{
    if (m_answerWait.isActive())
        return; // the question under way answers for this one too
    const bool asked = askRenderer([self = QPointer(this), question = ++m_questions] {
        if (!self || question != self->m_questions || !self->m_answerWait.isActive())
            return;
        self->m_answerWait.stop();
        self->onRendererAnswered();
    });
    if (asked)
        m_answerWait.start();
    else
        onRendererAnswered();
}

void PageEngine::dropRendererQuestion()
{
    if (!m_answerWait.isActive())
        return;
    m_answerWait.stop();
    onRendererAnswered();
}

void PageEngine::onRendererAnswered()
{
    if (Opening *opening = std::exchange(m_toNavigate, nullptr); stillLoading(opening))
        navigate(*opening);
}

void PageEngine::onOverrun()
{
    // What the page has shown so far stays in view. A renderer that does not
    // answer is ended now rather than at the next opening.
    stopLoading([this, opening = QPointer(m_opening)] {
        if (stillLoading(opening))
            opening->finish();
    });
    askRendererThenNavigate();
}

void PageEngine::lookAt(Opening *opening)
{
    if (opening != m_opening)
        return;
    if (opening->outcome().kind != LoadOutcome::Kind::Finished) {
        tellEnd(opening);
        return;
    }
    m_looking = opening;
    m_lookWait.start();
    lookAtPage(pageLookScript(m_loginText),
               [self = QPointer(this), looked = QPointer(opening)](const QVariant &answer) {
                   if (!self || !looked || looked != self->m_looking)
                       return;
                   if (const std::optional<PageLook> seen = pageLookFrom(answer))
                       looked->setLook(seen->signs, seen->httpStatus);
                   self->tellEnd(looked);
               });
}

void PageEngine::finishLook()
{
    // The opening before is told of without it.
    if (m_looking)
        tellEnd(m_looking);
}

void PageEngine::tellEnd(Opening *opening)
{
    m_lookWait.stop();
    m_looking = nullptr;
    if (!opening || opening != m_opening || std::exchange(m_told, true))
        return;
    m_lastOutcome = opening->outcome();
    restLater(); // before the news, which may start the next opening at once
    if (m_lastOutcome.kind == LoadOutcome::Kind::Finished)
        boundSiteStorage();
    emit openingEnded(*opening);
    emit loadEnded(m_lastOutcome);
}

PageEngine::MoveOn PageEngine::pageMovesOn(const QUrl &from, const QUrl &to)
{
    if (m_sincePersonInput.isValid() &&
        !m_sincePersonInput.hasExpired(std::chrono::milliseconds(personInputLasts).count())) {
        m_sincePersonInput.invalidate();
        m_selfNavigations.pageOpened();
        return MoveOn::ByPerson;
    }
    return m_selfNavigations.letThrough(from, to) ? MoveOn::ByPage : MoveOn::Dropped;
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

void PageEngine::personPresent()
{
    wake();
    restLater();
}

void PageEngine::restLater()
{
    if (m_opening && m_told && m_opening->opener() == Opener::Program &&
        m_restAfter > std::chrono::milliseconds(0))
        m_restWait.start(m_restAfter);
}

void PageEngine::wake()
{
    m_restWait.stop();
    if (std::exchange(m_resting, false))
        wakePage();
}
