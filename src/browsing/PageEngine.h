#pragma once

#include "browsing/LoadOutcome.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <functional>

// What shows the pages: it opens an address, as a list entry or for a person,
// and tells once of the end of each opening, failed loads and loads given up
// at the time limit included, so that whoever waits for a page never waits for
// ever. The embedded pane and a browser of its own both serve.
//
// A page that finished loading is looked at before its end is told: whether
// it shows the login text and a password field (see pageLookScript()).
class PageEngine : public QObject
{
    Q_OBJECT
public:
    enum class Opener { Program, Person };

    // How long a page may take to answer the look before its end is told
    // without it.
    static constexpr std::chrono::seconds lookTime{2};

    explicit PageEngine(QObject *parent = nullptr);

    // Opens the address for `text` (see addressToOpen()). Its load ends, with
    // loadEnded(), even where the engine starts none.
    virtual void openAddress(const QString &text, Opener opener = Opener::Program) = 0;

    // How long a load may take before it is given up; zero for no limit.
    virtual void setLoadTimeLimit(std::chrono::milliseconds limit) = 0;

    // Sound is off unless switched on.
    virtual void setSoundOn(bool on) = 0;

    // A renderer that has grown past this by the time the next address is
    // opened is ended, and the page shown by a fresh one: one huge forum page must not
    // keep its memory while the pages after it are shown.
    static constexpr qint64 defaultRendererMemoryLimit = qint64(1) << 30;
    virtual void setRendererMemoryLimit(qint64 bytes) = 0;

    // The text that only a logged-in visitor sees; empty for none.
    void setLoginText(const QString &text) { m_loginText = text; }

    // How the load that ended last ended.
    const LoadOutcome &lastOutcome() const { return m_lastOutcome; }

signals:
    void loadEnded(const LoadOutcome &outcome);
    // A person pressed a key in a page: someone may be writing a reply there.
    void personTyped();

protected:
    // For the engine: the opening's load has ended. A page that finished
    // loading is looked at first.
    void reportLoadEnd(const LoadOutcome &outcome);
    // For the engine, as an opening begins: a look still under way is given
    // up, and the opening before told of without it.
    void beginOpening();
    // Runs `script` in the page's main frame, in a world of the program's
    // own; `answer` gets its value, or is never called.
    virtual void lookAtPage(const QString &script,
                            std::function<void(const QVariant &)> answer) = 0;

private:
    void tellLoadEnded();

    QString m_loginText;
    LoadOutcome m_lastOutcome;
    QTimer m_lookWait;
    quint64 m_looks = 0;
};
