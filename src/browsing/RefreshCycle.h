#pragma once

#include <QByteArray>
#include <QString>

class CodePage;

// The refresh cycle: Start arms the timer for a second; each tick opens the
// next list entry; each page-loaded event arms the timer again with the list
// interval when the entry after the one opened is usable, or with the loop
// time (and goes back to the first entry) when it is not. Stop only switches
// the cycle off: a tick already counting down still opens the first entry.
class RefreshCycle
{
public:
    // What the cycle works on, provided by the window.
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual int listLineCount() const = 0;
        virtual QByteArray listLine(int index) const = 0; // 8-bit text, empty past the end
        virtual void openAddress(const QString &address) = 0;
        virtual void setTimerInterval(quint32 milliseconds) = 0;
        virtual void setTimerEnabled(bool enabled) = 0;
    };

    RefreshCycle(Host &host, const CodePage &codePage) : m_host(host), m_codePage(codePage) {}

    void start(const QString &loopTimeText, const QString &listIntervalText);
    void stop();
    void tick();
    void pageLoaded();

    qint32 loopTimeMs() const { return m_loopTimeMs; }
    qint32 listIntervalMs() const { return m_listIntervalMs; }
    qint32 listIndex() const { return m_listIndex; }
    bool cycling() const { return m_cycling; }
    const QString &currentAddress() const { return m_currentAddress; }

private:
    void openListEntry();

    Host &m_host;
    const CodePage &m_codePage;

    qint32 m_loopTimeMs = 0;
    qint32 m_listIntervalMs = 0;
    qint32 m_listIndex = 0; // the entry the next tick opens
    bool m_cycling = false;
    QString m_currentAddress; // the entry last opened, as handed to the browser
};
