#pragma once

#include <QObject>
#include <QUrl>

// Tells when an opening's document has loaded in the pane, from what the
// engine reports of the page's main frame. The engine's reports reach us a
// turn of the event loop late: those already on their way when it took up
// the pane's request are about the page being left, one that keeps loading
// itself, say, and end nothing. The engine lets a page's own navigation
// cancel the one under way, so a page that reloads itself can take the
// opening's place: the opening's request is then made again. A page that
// reloads itself before its load event never loads at all, and one that
// moves on once loaded ends the opening: the engine reports no end of its
// loading when that comes from the page's load handler. One for each
// opening, made with it and gone with it.
class PaneLoadWatch : public QObject
{
    Q_OBJECT
public:
    // `left`: the page shown before, as it was requested.
    explicit PaneLoadWatch(const QUrl &left, QObject *parent = nullptr);

    // The pane asks for `address`, the opening's; the engine takes the
    // request up a turn of the event loop later.
    void requested(const QUrl &address);
    const QUrl &requestedAddress() const { return m_requested; }
    // A person's click opened a page: the engine is loading it already.
    void personNavigated();

    // A main-frame document was created at `address`, while the page asks
    // for `requestedNow`: true where the opening's request must be made again.
    bool documentCreated(const QUrl &address, const QUrl &requestedNow);
    void documentLoaded();
    // The engine asks whether the main frame may navigate: `byThePane` for
    // the pane's own request (typed or reload). True where the opening has
    // ended by it: the page moves on by itself.
    bool navigationRequested(bool byThePane, const QUrl &address);
    // The engine reports the end of a load: true where it is the opening's.
    bool loadFinished() const { return m_requestTaken; }

private:
    void takeRequest();

    const QUrl m_left;
    QUrl m_requested;
    bool m_requestTaken = false; // by the engine
    enum class Document { None, Awaited, Created, Loaded } m_document = Document::None;
    QUrl m_documentAddress; // of the opening's document, once created
};
