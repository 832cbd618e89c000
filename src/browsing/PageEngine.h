#pragma once

#include "browsing/LoadOutcome.h"

#include <QObject>

#include <chrono>

// What shows the pages: it opens an address, as a list entry or for a person,
// and tells once of the end of each opening, failed loads and loads given up
// at the time limit included, so that whoever waits for a page never waits for
// ever. The embedded pane and a browser of its own both serve.
class PageEngine : public QObject
{
    Q_OBJECT
public:
    enum class Opener { Program, Person };

    using QObject::QObject;

    // Opens the address for `text` (see paneAddress()). Its load ends, with
    // loadEnded(), even where the engine starts none.
    virtual void openAddress(const QString &text, Opener opener = Opener::Program) = 0;

    // How long a load may take before it is given up; zero for no limit.
    virtual void setLoadTimeLimit(std::chrono::milliseconds limit) = 0;

    // Sound is off unless switched on.
    virtual void setSoundOn(bool on) = 0;

    // A renderer that has grown past this by the time the next address is
    // opened is ended, and the page made anew: one huge forum page must not
    // keep its memory while the pages after it are shown.
    static constexpr qint64 defaultRendererMemoryLimit = qint64(1) << 30;
    virtual void setRendererMemoryLimit(qint64 bytes) = 0;

    // How the load that ended last ended.
    virtual const LoadOutcome &lastOutcome() const = 0;

signals:
    void loadEnded();
    // A person pressed a key in a page: someone may be writing a reply there.
    void personTyped();
};
