#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

class QJsonObject;

// Tells when an opening's document has loaded in Chromium, from what the
// page's main frame reports after the opening's Page.navigate was sent; a
// frame's load is never the page's, as only the main frame's reports come
// here. The document awaited is the one Page.navigate names; a document of
// the page left, started before, is no part of the opening; one started
// after it that takes its place before it loaded (a link clicked, a script
// that moved on) carries the opening on to its own load; a page that reloads
// itself before its load event never loads at all, and ends the opening. One
// for each opening's navigation, made with it and gone with it.
class ChromiumLoadWatch : public QObject
{
    Q_OBJECT
public:
    // `lastLoaded`: the loader of the main frame's last load event so far.
    explicit ChromiumLoadWatch(const QString &lastLoaded, QObject *parent = nullptr);

    // What the main frame reports, in the order the page reports it.
    void navigationStarted(const QString &loaderId) { m_startedSince.insert(loaderId); }
    void documentAnswered(int status) { m_answeredStatus = status; }
    void committed(const QString &loaderId, const QUrl &address);
    void loaded(const QString &loaderId);
    void navigationRequested(const QUrl &address);
    // Page.navigate's reply.
    void navigated(const QJsonObject &result, const QString &error);

signals:
    // Once: the opening's document has loaded, or the navigation failed with
    // the engine's words; the server's status where it sent an error status
    // with an empty body.
    void ended(const QString &failure, int httpStatus);

private:
    void end(const QString &failure = {}, int httpStatus = 0);

    QString m_loaderId; // the awaited document's, once Page.navigate has named it
    QString m_lastLoaded;
    QSet<QString> m_startedSince; // the documents started since the navigation was sent
    QString m_committedLoader;    // the main frame's last document
    QUrl m_committedAddress;
    int m_answeredStatus = 0; // the server's to the main frame's last request
    bool m_ended = false;
};
