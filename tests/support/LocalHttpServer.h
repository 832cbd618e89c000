#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A small HTTP server on 127.0.0.1 for the tests and benchmarks. It keeps a
// log of every page asked for (favicons left out) with the time it came in.
// What it serves (slow pages, error statuses, pages that hang, ask questions,
// spin, ...) is a table of routes in LocalHttpServer.cpp, each with a line
// saying what its paths get.
//
// A page or file asked for with "?chain=<i>" moves on by itself, once loaded
// and after a pause, to entry i+1 of the chain given to setChain() (after the
// last, to the first): how a stock browser is made to walk a list.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    // The forum pages' (/forum/<name>) session, made by /forum-login.
    struct ForumSession
    {
        QByteArray token; // empty: nobody is logged in
        int made = 0;
    };
    static constexpr const char *forumUserName = "quillfen";

    struct Request
    {
        QString path;
        qint64 atMs;                  // since the server started
        bool withCredentials = false; // an Authorization header
        bool withClientCertificate = false;
        QByteArray userAgent; // the User-Agent header, in lower case
    };

    // Without a log (long benchmarks), only the requested() signal tells of requests.
    explicit LocalHttpServer(bool keepLog = true, QObject *parent = nullptr);

    // From now on, connections are made over TLS with this key and certificate,
    // and url() gives https addresses; with issuers given, the server asks the
    // browser for a certificate of one of them.
    void serveOverTls(const QSslKey &key, const QSslCertificate &certificate,
                      const QList<QSslCertificate> &askForClientCertificateOf = {});

    QUrl url(const QString &path) const;
    const QList<Request> &requests() const { return m_requests; }
    QStringList requestedPaths() const;
    void clear() { m_requests.clear(); }
    void setFileRoot(const QString &directory) { m_fileRoot = directory; }
    // As a forum that logs every device out: the session cookie is no longer good.
    void endForumSessions() { m_forumSession.token.clear(); }
    // Connections of /stream-body/ that the browser still holds.
    int openStreams() const { return m_openStreams; }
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
    QMultiHash<QByteArray, QPointer<QTcpSocket>> m_heldUntilAsked;
    ForumSession m_forumSession;
    int m_openStreams = 0;
};
