#include "support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray response(int status, const QByteArray &reason, const QByteArray &body,
                    const QByteArray &extraHeaders = {},
                    const QByteArray &contentType = "text/html; charset=utf-8")
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: " + contentType +
           "\r\nCache-Control: no-store\r\n"
           "Connection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

QByteArray page(const QByteArray &title, const QByteArray &body = {})
{
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><p>" + title +
           "</p>" + body + "</body></html>";
}

} // namespace

LocalHttpServer::LocalHttpServer(bool keepLog, QObject *parent)
    : QObject(parent), m_keepLog(keepLog)
{
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("local HTTP server: %s", qPrintable(m_server.errorString()));
}

QUrl LocalHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

QStringList LocalHttpServer::requestedPaths() const
{
    QStringList paths;
    for (const Request &request : m_requests)
        paths << request.path;
    return paths;
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray head = socket->peek(socket->bytesAvailable());
            if (!head.contains("\r\n\r\n"))
                return;
            socket->readAll();
            const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
            answer(socket, requestLine.value(1));
        });
    }
}

void LocalHttpServer::answer(QTcpSocket *socket, const QByteArray &request)
{
    const QByteArray path =
        request.left(request.indexOf('?') < 0 ? request.size() : request.indexOf('?'));
    const QByteArray query = request.mid(path.size() + 1);
    // The script that walks the chain on, for a page asked for as part of one.
    QByteArray chainScript;
    if (query.startsWith("chain=") && !m_chain.isEmpty()) {
        const int next = (query.mid(6).toInt() + 1) % int(m_chain.size());
        chainScript = "<script>addEventListener('load', () => setTimeout(() => location = '" +
                      m_chain[next].toUtf8() + "?chain=" + QByteArray::number(next) + "', " +
                      QByteArray::number(m_chainPauseMs) + "));</script>";
    }
    if (path == "/favicon.ico") {
        socket->write(response(404, "Not Found", {}));
        socket->disconnectFromHost();
        return;
    }
    if (m_keepLog)
        m_requests.append({QString::fromUtf8(path), m_clock.elapsed()});
    emit requested(QString::fromUtf8(path));

    const QList<QByteArray> parts = path.split('/'); // "", kind, ...
    const QByteArray kind = parts.value(1);
    QByteArray reply;
    int delayMs = 0;
    if (kind == "page") {
        reply = response(200, "OK", page(parts.value(2), chainScript));
    } else if (kind == "file") {
        // Within the folder; links out of it are followed, as Debian links
        // shared scripts into documentation.
        const QString root = QDir::cleanPath(m_fileRoot);
        const QFileInfo file(QDir::cleanPath(root + u'/' + QString::fromUtf8(path.mid(6))));
        QFile content(file.filePath());
        if (m_fileRoot.isEmpty() || !file.filePath().startsWith(root + u'/') ||
            !content.open(QIODevice::ReadOnly)) {
            reply = response(404, "Not Found", page("not found"));
        } else {
            static const QHash<QString, QByteArray> types = {{"html", "text/html; charset=utf-8"},
                                                             {"css", "text/css"},
                                                             {"js", "text/javascript"},
                                                             {"png", "image/png"},
                                                             {"svg", "image/svg+xml"},
                                                             {"gif", "image/gif"},
                                                             {"jpg", "image/jpeg"},
                                                             {"ico", "image/x-icon"}};
            QByteArray body = content.readAll();
            if (file.suffix() == u"html")
                body.append(chainScript);
            reply = response(200, "OK", body, {},
                             types.value(file.suffix(), "application/octet-stream"));
        }
    } else if (kind == "slow") {
        delayMs = parts.value(2).toInt();
        reply = response(200, "OK", page(parts.value(3)));
    } else if (kind == "status") {
        reply = response(parts.value(2).toInt(), "Error", page("error " + parts.value(2)));
    } else if (kind == "frames") {
        const QByteArray name = parts.value(2);
        reply = response(200, "OK",
                         page(name, "<iframe src=\"/page/" + name +
                                        "-left\"></iframe>"
                                        "<iframe src=\"/page/" +
                                        name + "-right\"></iframe>"));
    } else if (kind == "reload") {
        reply = response(200, "OK",
                         page(parts.value(3), "<script>setTimeout(() => location.reload(), " +
                                                  parts.value(2) + ");</script>"));
    } else if (kind == "popup") {
        reply = response(200, "OK",
                         page(parts.value(2), "<script>window.open('/page/" + parts.value(2) +
                                                  "-popped', '_blank');</script>"));
    } else if (kind == "image") {
        reply = response(200, "OK",
                         page(parts.value(3), "<img src=\"/slow/" + parts.value(2) + "/image\">"));
    } else if (kind == "hang") {
        return; // the socket stays open, unanswered, until the client gives up
    } else if (kind == "trickle") {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000000"
                      "\r\n\r\n<!DOCTYPE html><html><body><p>trickle</p>");
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        drip->start(500);
        return;
    } else if (kind == "hung") {
        const QByteArray what = parts.value(2);
        const QByteArray hanging = "/hang/" + what;
        const QByteArray element = what == "image"    ? "<img src=\"" + hanging + "\">"
                                   : what == "script" ? "<script src=\"" + hanging + "\"></script>"
                                   : what == "style"
                                       ? "<link rel=\"stylesheet\" href=\"" + hanging + "\">"
                                       : "<iframe src=\"" + hanging + "\"></iframe>";
        reply = response(200, "OK", page(parts.value(3), element));
    } else if (kind == "link") {
        reply = response(200, "OK",
                         page(parts.value(2), "<a href=\"/page/" + parts.value(2) +
                                                  "-clicked\" target=\"_blank\" style=\"display:"
                                                  "block;position:fixed;inset:0\">open</a>"));
    } else if (kind == "feature") {
        static const QHash<QByteArray, QByteArray> probes = {
            {"notification", "Notification.requestPermission().then(r => report(r));"},
            {"webassembly", "report(typeof WebAssembly == 'undefined' ? 'denied' : 'granted');"},
        };
        reply = response(200, "OK",
                         page("asking", "<script>function report(r) { document.title = r; }" +
                                            probes.value(parts.value(2)) + "</script>"));
    } else if (kind == "close") {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html><body>cut");
        socket->flush();
        socket->abort();
        return;
    } else if (kind == "redirect") {
        const int left = parts.value(2).toInt();
        const QByteArray next =
            left > 1 ? "/redirect/" + QByteArray::number(left - 1) + '/' + parts.value(3)
                     : "/page/" + parts.value(3);
        reply = response(302, "Found", {}, "Location: " + next + "\r\n");
    } else if (kind == "memory") {
        reply = response(200, "OK",
                         page(parts.value(2), "<script>window.hold = [];"
                                              "for (let i = 0; i < 64; ++i)"
                                              " window.hold.push(new Array(131072).fill(i));"
                                              "</script>"));
    } else {
        reply = response(404, "Not Found", page("not found"));
    }
    QTimer::singleShot(delayMs, socket, [socket, reply] {
        socket->write(reply);
        socket->disconnectFromHost();
    });
}
