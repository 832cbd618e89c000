#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

// A small HTTP server on 127.0.0.1 for the tests and benchmarks. It keeps a
// log of every page asked for (favicons left out) with the time it came in.
//
//   /page/<name>        a small page
//   /slow/<ms>/<name>   the same page after <ms> milliseconds
//   /status/<code>      an error page with that status (404, 500, ...)
//   /image/<ms>/<name>  a page whose image comes <ms> milliseconds late
//   /popup/<name>       a page that opens /page/<name>-popped in a new window
//   /frames/<name>      a page with two frames, /page/<name>-left and -right
//   /close/<name>       a connection closed in the middle of the response
//   /redirect/<n>/<name> a chain of n redirects ending at /page/<name>
//   /reload/<ms>/<name> a page that reloads itself every <ms> milliseconds
//   /reloading/<name>   a page that reloads itself as soon as it has loaded
//   /refresh/<name>     a page that asks to be fetched again at once (Refresh: 0)
//   /memory/<name>      a page whose script holds about 64 MB
//   /hang/<name>        a connection that is taken and never answered
//   /trickle/<name>     a page that arrives a byte every half second, for ever
//   /hung/<kind>/<name> a page whose image, script, style or frame hangs
//   /link/<name>        a page that is one big target=_blank link to /page/<name>-clicked
//   /goto/<path>        a page that is one big link to <path>
//   /file/<path>        a file under the folder given to setFileRoot()
//   /feature/<name>     a page whose title tells whether it got a web feature:
//                       notification or webassembly
//   /dialog/<kind>/<name> a page that asks a question as it loads: alert, alerts
//                       (ten in a row), onload (an alert once loaded), confirm and
//                       prompt (the answer goes to the title), leave (asks before it
//                       is left); each is a text field over the whole page
//   /window/<kind>/<name> a page that asks for more than its pane: print, move (moves
//                       and resizes its window), fullscreen (on a click; the title
//                       tells whether it was granted)
//   /auth/<name>        401 with a Basic sign-in challenge; with credentials that are
//                       not empty, /page/<name>-welcome
//   /busy/<ms>/<name>   a page whose script keeps its renderer busy for <ms> once
//                       loaded, in stretches of 200 ms; then its title turns "done"
//   /spin/<when>/<name> a page whose script loops for ever while "loading" or once
//                       "loaded"
//   /modified/<name>    a page with a Last-Modified date and no caching headers;
//                       304 Not Modified to a conditional request
//   /audio/<name>       a page that plays a tone in a loop; its title turns "playing"
//   /tone               the tone, a WAV file
//
// A page or file asked for with "?chain=<i>" moves on by itself, once loaded
// and after a pause, to entry i+1 of the chain given to setChain() (after the
// last, to the first): how a stock browser is made to walk a list.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString path;
        qint64 atMs;                  // since the server started
        bool withCredentials = false; // an Authorization header
    };

    // Without a log (long benchmarks), only the requested() signal tells of requests.
    explicit LocalHttpServer(bool keepLog = true, QObject *parent = nullptr);

    // From now on, connections are made over TLS with this key and certificate,
    // and url() gives https addresses.
    void serveOverTls(const QSslKey &key, const QSslCertificate &certificate);

    QUrl url(const QString &path) const;
    const QList<Request> &requests() const { return m_requests; }
    QStringList requestedPaths() const;
    void clear() { m_requests.clear(); }
    void setFileRoot(const QString &directory) { m_fileRoot = directory; }
    void setChain(const QStringList &paths, int pauseMs)
    {
        m_chain = paths;
        m_chainPauseMs = pauseMs;
    }

signals:
    void requested(const QString &path);

private:
    // Hands each connection out as a QSslSocket, encrypted once serveOverTls() is called.
    class TcpServer : public QTcpServer
    {
    public:
        QSslConfiguration tls;

    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    void onNewConnection();
    void answer(QTcpSocket *socket, const QByteArray &request, const QByteArray &lowerCaseHead);

    TcpServer m_server;
    QElapsedTimer m_clock;
    bool m_keepLog;
    QList<Request> m_requests;
    QString m_fileRoot;
    QStringList m_chain;
    int m_chainPauseMs = 0;
};
