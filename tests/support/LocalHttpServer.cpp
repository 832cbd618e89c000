#include "support/LocalHttpServer.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

namespace {

// Every reply forbids caching unless it brings headers of its own about that
// (Last-Modified, Cache-Control).
QByteArray response(int status, const QByteArray &reason, const QByteArray &body,
                    const QByteArray &extraHeaders = {},
                    const QByteArray &contentType = "text/html; charset=utf-8")
{
    const bool saysHowToCache =
        extraHeaders.contains("Last-Modified:") || extraHeaders.contains("Cache-Control:");
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: " + contentType + "\r\n" +
           (saysHowToCache ? "" : "Cache-Control: no-store\r\n") +
           "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
}

QByteArray page(const QByteArray &title, const QByteArray &body = {})
{
    return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><p>" + title +
           "</p>" + body + "</body></html>";
}

// A second of a 440 Hz tone, as an 8-bit mono WAV file.
QByteArray tone()
{
    constexpr int rate = 8000;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + rate);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate) << quint16(1)
        << quint16(8);
    out.writeRawData("data", 4);
    out << quint32(rate);
    for (int i = 0; i < rate; ++i)
        out << quint8(128 + 100 * std::sin(2 * M_PI * 440 * i / rate));
    return wav;
}

} // namespace

void LocalHttpServer::TcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    if (!tls.isNull()) {
        socket->setSslConfiguration(tls);
        socket->startServerEncryption();
    }
    addPendingConnection(socket);
}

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
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_server.tls.isNull() ? "http" : "https")
                    .arg(m_server.serverPort())
                    .arg(path));
}

void LocalHttpServer::serveOverTls(const QSslKey &key, const QSslCertificate &certificate)
{
    m_server.tls = QSslConfiguration::defaultConfiguration();
    m_server.tls.setPrivateKey(key);
    m_server.tls.setLocalCertificate(certificate);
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
            answer(socket, requestLine.value(1), head.toLower());
        });
    }
}

void LocalHttpServer::answer(QTcpSocket *socket, const QByteArray &request,
                             const QByteArray &lowerCaseHead)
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
        m_requests.append({QString::fromUtf8(path), m_clock.elapsed(),
                           lowerCaseHead.contains("\r\nauthorization:")});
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
    } else if (kind == "reloading") {
        reply = response(
            200, "OK", page(parts.value(2), "<script>onload = () => location.reload();</script>"));
    } else if (kind == "refresh") {
        reply = response(200, "OK", page(parts.value(2)), "Refresh: 0\r\n");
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
    } else if (kind == "goto") {
        reply = response(200, "OK",
                         page("goto", "<a href=\"" + path.mid(5) +
                                          "\" style=\"display:block;position:fixed;inset:0\">"
                                          "go</a>"));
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
    } else if (kind == "dialog") {
        static const QHash<QByteArray, QByteArray> scripts = {
            {"alert", "alert('Hello');"},
            {"alerts", "for (let i = 1; i <= 10; ++i) alert(i);"},
            {"onload", "addEventListener('load', () => alert('Loaded'));"},
            {"confirm", "document.title = 'confirm ' + confirm('Sure?');"},
            {"prompt", "document.title = 'prompt ' + prompt('Name?', 'someone');"},
            {"leave", "addEventListener('beforeunload', e => { e.preventDefault();"
                      " e.returnValue = 'Leave?'; });"},
        };
        // A text field over the whole page, so that a click anywhere lands in it.
        reply = response(200, "OK",
                         page(parts.value(3), "<input style=\"position:fixed;inset:0\">"
                                              "<script>" +
                                                  scripts.value(parts.value(2)) + "</script>"));
    } else if (kind == "window") {
        static const QHash<QByteArray, QByteArray> scripts = {
            {"print", "print(); document.title = 'printed';"},
            {"move", "moveTo(0, 0); resizeTo(50, 50); document.title = 'moved';"},
            {"fullscreen", "document.title = 'asking'; addEventListener('click', () =>"
                           " document.documentElement.requestFullscreen().then("
                           "() => document.title = 'granted', () => document.title = 'denied'));"},
        };
        reply = response(
            200, "OK",
            page(parts.value(3), "<script>" + scripts.value(parts.value(2)) + "</script>"));
    } else if (kind == "auth") {
        // Empty credentials are what the engine sends when nobody answers.
        const bool signedIn = lowerCaseHead.contains("\r\nauthorization: basic ") &&
                              !lowerCaseHead.contains("\r\nauthorization: basic og==\r\n");
        reply = signedIn ? response(200, "OK", page(parts.value(2) + "-welcome"))
                         : response(401, "Unauthorized", page("sign in"),
                                    "WWW-Authenticate: Basic realm=\"forum\"\r\n");
    } else if (kind == "busy") {
        reply = response(200, "OK",
                         page(parts.value(3), "<script>const end = Date.now() + " + parts.value(2) +
                                                  "; function stretch() {"
                                                  " const until = Date.now() + 200;"
                                                  " while (Date.now() < until) {}"
                                                  " if (Date.now() < end) setTimeout(stretch);"
                                                  " else document.title = 'done'; }"
                                                  " addEventListener('load', stretch);</script>"));
    } else if (kind == "spin") {
        const QByteArray spin = "for (;;) {}";
        reply = response(200, "OK",
                         page(parts.value(3), parts.value(2) == "loading"
                                                  ? "<script>" + spin + "</script>"
                                                  : "<script>addEventListener('load', () => "
                                                    "setTimeout(() => { " +
                                                        spin + " }));</script>"));
    } else if (kind == "modified") {
        const QByteArray lastModified = "Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n";
        reply = lowerCaseHead.contains("\r\nif-modified-since:")
                    ? response(304, "Not Modified", {}, lastModified)
                    : response(200, "OK", page(parts.value(2)), lastModified);
    } else if (kind == "audio") {
        reply = response(200, "OK",
                         page(parts.value(2), "<audio id=\"sound\" autoplay loop src=\"/tone\">"
                                              "</audio><script>sound.onplaying = () =>"
                                              " document.title = 'playing';"
                                              " addEventListener('click', () => sound.play());"
                                              "</script>"));
    } else if (kind == "tone") {
        reply = response(200, "OK", tone(), {}, "audio/wav");
    } else {
        reply = response(404, "Not Found", page("not found"));
    }
    QTimer::singleShot(delayMs, socket, [socket, reply] {
        socket->write(reply);
        socket->disconnectFromHost();
    });
}
