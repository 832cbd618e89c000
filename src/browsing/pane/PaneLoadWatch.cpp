#include "browsing/pane/PaneLoadWatch.h"

PaneLoadWatch::PaneLoadWatch(const QUrl &left, QObject *parent) : QObject(parent), m_left(left) {}

void PaneLoadWatch::requested(const QUrl &address)
{
    m_requested = address;
    takeRequest();
}

void PaneLoadWatch::personNavigated()
{
    m_document = Document::Awaited;
    takeRequest();
}

void PaneLoadWatch::takeRequest()
{
    // From the next turn on the engine is loading the request and reports its end.
    QMetaObject::invokeMethod(
        this, [this] { m_requestTaken = true; }, Qt::QueuedConnection);
}

bool PaneLoadWatch::documentCreated(const QUrl &address, const QUrl &requestedNow)
{
    if (m_document != Document::Awaited)
        return false;
    // Even where its reload started a moment after the opening's request.
    if (!m_requested.isEmpty() && m_left != m_requested &&
        (requestedNow == m_left || address == m_left))
        return true;
    m_document = Document::Created;
    m_documentAddress = address;
    return false;
}

void PaneLoadWatch::documentLoaded()
{
    if (m_document == Document::Created)
        m_document = Document::Loaded;
}

bool PaneLoadWatch::navigationRequested(bool byThePane, const QUrl &address)
{
    if (byThePane) {
        // Pages' own navigations come as links, forms and redirects. The
        // first document created from now on is the opening's, or that of a
        // redirect.
        m_document = Document::Awaited;
        return false;
    }
    // The engine takes each reload before the load event for a redirect of
    // the load before.
    const bool reloadsItself = m_document == Document::Created && address == m_documentAddress;
    return m_document == Document::Loaded || reloadsItself;
}
