#include "support/LocalHttpServer.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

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

// A header's value in a head already in lower case; empty where it has none.
QByteArray headerValue(const QByteArray &lowerCaseHead, const QByteArray &name)
{
    const QByteArray start = "\r\n" + name + ':';
    const qsizetype at = lowerCaseHead.indexOf(start);
    if (at < 0)
        return {};
    const qsizetype from = at + start.size();
    const qsizetype end = lowerCaseHead.indexOf("\r\n", from);
    return lowerCaseHead.mid(from, end < 0 ? -1 : end - from).trimmed();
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

// A request as the routes see it: the path's parts after the route's name,
// and what a page needs to go on to the next page of a chain.
struct Asked
{
    QTcpSocket *socket;
    QByteArray path;
    QList<QByteArray> parts; // "", route, ...
    QByteArray lowerCaseHead;
    QByteArray chainScript;
    QString fileRoot;
    QMultiHash<QByteArray, QPointer<QTcpSocket>> *heldUntilAsked;
    LocalHttpServer::ForumSession *forumSession;
    int *openStreams;

    QByteArray arg(int i) const { return parts.value(i + 2); }
};

// What to send and when; none where the route deals with the socket itself.
struct Reply
{
    QByteArray bytes;
    int delayMs = 0;
};
using Answer = std::optional<Reply>;

Reply ok(const QByteArray &body)
{
    return {response(200, "OK", body)};
}

// Whether the request carries the forum's session cookie while it is good.
bool isForumMember(const Asked &asked)
{
    const QByteArray &token = asked.forumSession->token;
    return !token.isEmpty() && asked.lowerCaseHead.contains("\r\ncookie:") &&
           asked.lowerCaseHead.contains("forum-session=" + token.toLower());
}

Answer file(const Asked &asked)
{
    // Within the folder; links out of it are followed, as Debian links
    // shared scripts into documentation.
    const QString root = QDir::cleanPath(asked.fileRoot);
    const QFileInfo info(QDir::cleanPath(root + u'/' + QString::fromUtf8(asked.path.mid(6))));
    QFile content(info.filePath());
    if (asked.fileRoot.isEmpty() || !info.filePath().startsWith(root + u'/') ||
        !content.open(QIODevice::ReadOnly))
        return Reply{response(404, "Not Found", page("not found"))};
    static const QHash<QString, QByteArray> types = {{"html", "text/html; charset=utf-8"},
                                                     {"css", "text/css"},
                                                     {"js", "text/javascript"},
                                                     {"png", "image/png"},
                                                     {"svg", "image/svg+xml"},
                                                     {"gif", "image/gif"},
                                                     {"jpg", "image/jpeg"},
                                                     {"ico", "image/x-icon"}};
    QByteArray body = content.readAll();
    if (info.suffix() == u"html")
        body.append(asked.chainScript);
    return Reply{
        response(200, "OK", body, {}, types.value(info.suffix(), "application/octet-stream"))};
}

Answer hungElement(const Asked &asked)
{
    const QByteArray what = asked.arg(0);
    const QByteArray hanging = "/hang/" + what;
    const QByteArray element = what == "image"    ? "<img src=\"" + hanging + "\">"
                               : what == "script" ? "<script src=\"" + hanging + "\"></script>"
                               : what == "style"
                                   ? "<link rel=\"stylesheet\" href=\"" + hanging + "\">"
                                   : "<iframe src=\"" + hanging + "\"></iframe>";
    return ok(page(asked.arg(1), element));
}

Answer feature(const Asked &asked)
{
    static const QHash<QByteArray, QByteArray> probes = {
        {"notification", "Notification.requestPermission().then(r => report(r));"},
        {"webassembly", "report(typeof WebAssembly == 'undefined' ? 'denied' : 'granted');"},
    };
    return ok(page("asking", "<script>function report(r) { document.title = r; }" +
                                 probes.value(asked.arg(0)) + "</script>"));
}

Answer redirect(const Asked &asked)
{
    const int left = asked.arg(0).toInt();
    const QByteArray next = left > 1
                                ? "/redirect/" + QByteArray::number(left - 1) + '/' + asked.arg(1)
                                : "/page/" + asked.arg(1);
    return Reply{response(302, "Found", {}, "Location: " + next + "\r\n")};
}

Answer dialog(const Asked &asked)
{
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
    return ok(page(asked.arg(1), "<input style=\"position:fixed;inset:0\"><script>" +
                                     scripts.value(asked.arg(0)) + "</script>"));
}

Answer windowRequest(const Asked &asked)
{
    static const QHash<QByteArray, QByteArray> scripts = {
        {"print", "print(); document.title = 'printed';"},
        {"print-kind", "fetch('/page/print-' + (String(print).includes('[native code]') ?"
                       " 'native' : 'replaced'));"},
        {"permission", "navigator.permissions.query({name: 'geolocation'})"
                       ".then(s => fetch('/page/permission-' + s.state));"},
        {"move", "moveTo(0, 0); resizeTo(50, 50); document.title = 'moved';"},
        {"fullscreen", "document.title = 'asking'; addEventListener('click', () =>"
                       " document.documentElement.requestFullscreen().then("
                       "() => document.title = 'granted', () => document.title = 'denied'));"},
    };
    return ok(page(asked.arg(1), "<script>" + scripts.value(asked.arg(0)) + "</script>"));
}

Answer signIn(const Asked &asked)
{
    // Empty credentials are what the engine sends when nobody answers.
    const bool signedIn = asked.lowerCaseHead.contains("\r\nauthorization: basic ") &&
                          !asked.lowerCaseHead.contains("\r\nauthorization: basic og==\r\n");
    if (signedIn)
        return ok(page(asked.arg(0) + "-welcome"));
    return Reply{response(401, "Unauthorized", page("sign in"),
                          "WWW-Authenticate: Basic realm=\"forum\"\r\n")};
}

Answer busy(const Asked &asked)
{
    return ok(page(asked.arg(1), "<script>const end = Date.now() + " + asked.arg(0) +
                                     "; function stretch() {"
                                     " const until = Date.now() + 200;"
                                     " while (Date.now() < until) {}"
                                     " if (Date.now() < end) setTimeout(stretch);"
                                     " else document.title = 'done'; }"
                                     " addEventListener('load', stretch);</script>"));
}

Answer spin(const Asked &asked)
{
    const QByteArray loop = "for (;;) {}";
    return ok(
        page(asked.arg(1), asked.arg(0) == "loading"
                               ? "<script>" + loop + "</script>"
                               : "<script>addEventListener('load', () => setTimeout(() => { " +
                                     loop + " }));</script>"));
}

Answer modified(const Asked &asked)
{
    const QByteArray lastModified = "Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n";
    if (asked.lowerCaseHead.contains("\r\nif-modified-since:"))
        return Reply{response(304, "Not Modified", {}, lastModified)};
    return Reply{response(200, "OK", page(asked.arg(0)), lastModified)};
}

Answer trickle(const Asked &asked)
{
    QTcpSocket *socket = asked.socket;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000000"
                  "\r\n\r\n<!DOCTYPE html><html><body><p>trickle</p>");
    auto *drip = new QTimer(socket);
    QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
    drip->start(500);
    return std::nullopt;
}

// Counted as open until the browser lets the connection go.
Answer streamBody(const Asked &asked)
{
    QTcpSocket *socket = asked.socket;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nCache-Control: no-store\r\n"
                  "Content-Length: 1000000000\r\n\r\n");
    int *open = asked.openStreams;
    ++*open;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [open] { --*open; });
    auto *flow = new QTimer(socket);
    QObject::connect(flow, &QTimer::timeout, socket,
                     [socket] { socket->write(QByteArray(1024, 'x')); });
    flow->start(100);
    return std::nullopt;
}

Answer cutShort(const Asked &asked)
{
    asked.socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<html><body>cut");
    asked.socket->flush();
    asked.socket->abort();
    return std::nullopt;
}

struct Route
{
    const char *name;
    const char *serves; // what a path of the route gets, for the reader of the table
    Answer (*answer)(const Asked &);
};

// The first part of the path picks the route.
const Route routes[] = {
    {"page", "/page/<name>: a small page",
     [](const Asked &a) -> Answer { return ok(page(a.arg(0), a.chainScript)); }},
    {"colour", "/colour/<rrggbb>: a page all of that colour",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<style>html, body { background: #" + a.arg(0) +
                                      "; height: 100%; margin: 0 }</style>"));
     }},
    {"field",
     "/field/<name>: a text field that has the focus; Enter moves on to "
     "/page/typed-<what the field holds, percent-encoded>",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<input id=\"field\" autofocus "
                                  "onkeydown=\"if (event.key == 'Enter') location = "
                                  "'/page/typed-' + encodeURIComponent(this.value)\">"));
     }},
    {"choose",
     "/choose/<name>: a list of three (一, 二, 三) over the whole page; a choice moves on to "
     "/page/chose-<its index>",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<select style=\"position: fixed; inset: 0\" "
                                  "onchange=\"location = '/page/chose-' + this.selectedIndex\">"
                                  "<option>一</option><option>二</option><option>三</option>"
                                  "</select>"));
     }},
    {"upload",
     "/upload/<name>: a file field over the whole page; a file chosen moves on to "
     "/page/chosen-<its name, percent-encoded>",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<input type=\"file\" style=\"position: fixed; inset: 0; "
                                  "width: 100%; height: 100%\" onchange=\"location = "
                                  "'/page/chosen-' + encodeURIComponent(this.files[0].name)\">"));
     }},
    {"whoami",
     "/whoami/<name>: moves on to /page/ua-<navigator.userAgent>-webdriver-<navigator.webdriver>, "
     "percent-encoded",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>location = '/page/ua-' + "
                                  "encodeURIComponent(navigator.userAgent) + '-webdriver-' + "
                                  "navigator.webdriver;</script>"));
     }},
    {"slow", "/slow/<ms>/<name>: the same page after <ms> milliseconds",
     [](const Asked &a) -> Answer {
         return Reply{response(200, "OK", page(a.arg(1))), a.arg(0).toInt()};
     }},
    {"status", "/status/<code>: an error page with that status (404, 500, ...)",
     [](const Asked &a) -> Answer {
         return Reply{response(a.arg(0).toInt(), "Error", page("error " + a.arg(0)))};
     }},
    {"empty-status",
     "/empty-status/<code>: that status with an empty body, as PHP sends its "
     "errors hidden",
     [](const Asked &a) -> Answer { return Reply{response(a.arg(0).toInt(), "Error", {})}; }},
    {"image", "/image/<ms>/<name>: a page whose image comes <ms> milliseconds late",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(1), "<img src=\"/slow/" + a.arg(0) + "/image\">"));
     }},
    {"popup", "/popup/<name>: a page that opens /page/<name>-popped in a new window",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>window.open('/page/" + a.arg(0) +
                                      "-popped', '_blank');</script>"));
     }},
    {"frames", "/frames/<name>: a page with two frames, /page/<name>-left and -right",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<iframe src=\"/page/" + a.arg(0) +
                                      "-left\"></iframe><iframe src=\"/page/" + a.arg(0) +
                                      "-right\"></iframe>"));
     }},
    {"close", "/close/<name>: a connection closed in the middle of the response", cutShort},
    {"redirect", "/redirect/<n>/<name>: a chain of n redirects ending at /page/<name>", redirect},
    {"reload", "/reload/<ms>/<name>: a page that reloads itself every <ms> milliseconds",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(1),
                        "<script>setTimeout(() => location.reload(), " + a.arg(0) + ");</script>"));
     }},
    {"reload-early",
     "/reload-early/<name>: a page that reloads itself while a late image still holds back its "
     "load event",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<img src=\"/slow/3000/image\">"
                                  "<script>setTimeout(() => location.reload(), 0);</script>"));
     }},
    {"when-asked", "/when-asked/<path>: a small page, sent once the server is asked for <path>",
     [](const Asked &a) -> Answer {
         a.heldUntilAsked->insert(a.path.mid(11), a.socket);
         return std::nullopt;
     }},
    {"reload-when-asked",
     "/reload-when-asked/<path>: a page that reloads itself the moment the server is asked for "
     "<path>",
     [](const Asked &a) -> Answer {
         return ok(page("reload-when-asked", "<script>fetch('/when-asked" + a.path.mid(18) +
                                                 "').then(() => location.reload());</script>"));
     }},
    {"reloading", "/reloading/<name>: a page that reloads itself as soon as it has loaded",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>onload = () => location.reload();</script>"));
     }},
    {"refresh", "/refresh/<name>: a page that asks to be fetched again at once (Refresh: 0)",
     [](const Asked &a) -> Answer {
         return Reply{response(200, "OK", page(a.arg(0)), "Refresh: 0\r\n")};
     }},
    {"meta-refresh",
     "/meta-refresh/<name>: a page that asks to be fetched again at once "
     "(<meta http-equiv=refresh content=0>)",
     [](const Asked &a) -> Answer {
         return ok("<!DOCTYPE html><html><head><meta http-equiv=\"refresh\" content=\"0\">"
                   "<title>" +
                   a.arg(0) + "</title></head><body></body></html>");
     }},
    {"relocating", "/relocating/<name>: a page whose script sets location to itself once loaded",
     [](const Asked &a) -> Answer {
         return ok(
             page(a.arg(0), "<script>onload = () => location.href = location.href;</script>"));
     }},
    {"resubmitting",
     "/resubmitting/<name>: a page whose script submits a form to itself once loaded",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<form method=\"post\"><input name=\"q\" value=\"1\"></form>"
                                  "<script>onload = () => document.forms[0].submit();</script>"));
     }},
    {"memory", "/memory/<name>: a page whose script holds about 64 MB",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>window.hold = [];"
                                  "for (let i = 0; i < 64; ++i)"
                                  " window.hold.push(new Array(131072).fill(i));</script>"));
     }},
    {"heavy", "/heavy/<mb>/<name>: a page whose script holds <mb> MB, all of it written to",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(1), "<script>window.hold = [];"
                                  "for (let i = 0; i < " +
                                      QByteArray::number(a.arg(0).toInt()) +
                                      "; ++i)"
                                      " window.hold.push(new Float64Array(131072).fill(i + 0.5));"
                                      "</script>"));
     }},
    {"forum-login",
     "/forum-login: logs the visitor in to the forum pages: a session cookie, good until "
     "endForumSessions()",
     [](const Asked &a) -> Answer {
         a.forumSession->token = "s" + QByteArray::number(++a.forumSession->made);
         return Reply{response(200, "OK", page("logged in"),
                               "Set-Cookie: forum-session=" + a.forumSession->token +
                                   "; Path=/; HttpOnly\r\n")};
     }},
    {"forum",
     "/forum/<name>: a forum page: the user's name (forumUserName) for a visitor with the "
     "session cookie, a login form with a password field for a guest",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), isForumMember(a)
                                      ? "<div>" + QByteArray(LocalHttpServer::forumUserName) +
                                            " | <a href=\"/forum-logout\">退出</a></div>"
                                      : "<form action=\"/forum-login\"><input name=\"user\">"
                                        "<input type=\"password\" name=\"password\">"
                                        "<button>登录</button></form>"));
     }},
    {"forum-thread",
     "/forum-thread/<name>: a forum thread: the user's name and a way to log out for a visitor "
     "with the session cookie, a link to log in, and no field, for a guest",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), isForumMember(a)
                                      ? "<div>" + QByteArray(LocalHttpServer::forumUserName) +
                                            " | <a href=\"/forum-logout\">退出</a></div>"
                                      : "<a href=\"/forum-login\">登录</a>"));
     }},
    {"forum-own-post",
     "/forum-own-post/<name>: a forum thread holding a post of the user's, which guests see "
     "too, with a way to log out for a visitor with the session cookie",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<div class=\"post\">" +
                                      QByteArray(LocalHttpServer::forumUserName) +
                                      ": my reply</div>" +
                                      (isForumMember(a) ? "<a href=\"/forum-logout\">退出</a>"
                                                        : "<a href=\"/forum-login\">登录</a>")));
     }},
    {"look",
     "/look/<case>: what a page may show, for the page's look: text, text-in-frame, "
     "hidden-text, text-in-hidden-frame, password and its hidden kinds, logout and its kinds, "
     "login-link",
     [](const Asked &a) -> Answer {
         const QByteArray name = LocalHttpServer::forumUserName;
         const QHash<QByteArray, QByteArray> cases{
             {"text", "<div>" + name + "</div>"},
             {"text-in-frame", "<iframe src=\"/look/text\"></iframe>"},
             {"hidden-text", "<div style=\"display:none\">" + name +
                                 "</div><div style=\"visibility:hidden\">" + name + "</div>"},
             {"text-in-hidden-frame",
              "<iframe style=\"display:none\" src=\"/look/text\"></iframe>"},
             {"password", "<input type=\"password\">"},
             {"hidden-password", "<input type=\"password\" style=\"display:none\">"
                                 "<input type=\"hidden\" value=\"" +
                                     name + "\">"},
             {"transparent-password", "<input type=\"password\" style=\"opacity:0\">"},
             {"password-in-transparent-box",
              "<div style=\"opacity:0\"><p><input type=\"password\"></p></div>"},
             {"off-screen-password",
              "<input type=\"password\" style=\"position:absolute;left:-9999px\">"},
             {"zero-sized-password",
              "<input type=\"password\" style=\"width:0;height:0;padding:0;border:0\">"},
             {"password-in-closed-dialog", "<dialog><input type=\"password\"></dialog>"},
             {"password-in-closed-details",
              "<details><summary>登录</summary><input type=\"password\"></details>"},
             {"logout", "<a href=\"/forum-logout\">退出</a>"},
             {"logout-by-address",
              "<a href=\"/member.php?mod=logging&amp;action=logout\">再见</a>"},
             {"logout-in-a-menu",
              "<ul style=\"display:none\"><li><button>Log out</button></li></ul>"},
             {"login-link", "<a href=\"/forum-login\">登录</a>"}};
         return ok(page("look", cases.value(a.arg(0))));
     }},
    {"hang", "/hang/<name>: a connection that is taken and never answered",
     [](const Asked &) -> Answer { return std::nullopt; }},
    {"stream",
     "/stream/<name>: a page whose script reads /stream-body/<name>, which never ends, as it comes",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>fetch('/stream-body/" + a.arg(0) +
                                      "').then(r => { const reader = r.body.getReader();"
                                      " const next = () => reader.read().then(c => c.done || "
                                      "next()); next(); });</script>"));
     }},
    {"stream-body", "/stream-body/<name>: a kilobyte every 100 ms, for ever", streamBody},
    {"moves-on",
     "/moves-on/<name>: a page that, still loading (an image hangs), goes to /page/<name>-instead",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<img src=\"/hang/" + a.arg(0) +
                                      "\"><script>setTimeout(() => location = '/page/" + a.arg(0) +
                                      "-instead', 300);</script>"));
     }},
    {"ticking", "/ticking/<name>: a page whose script asks for /tick/<name> every 100 ms",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>setInterval(() => fetch('/tick/" + a.arg(0) +
                                      "'), 100);</script>"));
     }},
    {"tick", "/tick/<name>: nothing, to be counted",
     [](const Asked &) -> Answer { return ok({}); }},
    {"trickle", "/trickle/<name>: a page that arrives a byte every half second, for ever", trickle},
    {"hung", "/hung/<kind>/<name>: a page whose image, script, style or frame hangs", hungElement},
    {"link", "/link/<name>: a page that is one big target=_blank link to /page/<name>-clicked",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<a href=\"/page/" + a.arg(0) +
                                      "-clicked\" target=\"_blank\" style=\"display:"
                                      "block;position:fixed;inset:0\">open</a>"));
     }},
    {"goto", "/goto/<path>: a page that is one big link to <path>",
     [](const Asked &a) -> Answer {
         return ok(page("goto", "<a href=\"" + a.path.mid(5) +
                                    "\" style=\"display:block;position:fixed;inset:0\">go</a>"));
     }},
    {"file", "/file/<path>: a file under the folder given to setFileRoot()", file},
    {"feature",
     "/feature/<name>: a page whose title tells whether it got a web feature: notification or "
     "webassembly",
     feature},
    {"dialog",
     "/dialog/<kind>/<name>: a page that asks a question as it loads: alert, alerts (ten in a "
     "row), onload (an alert once loaded), confirm and prompt (the answer goes to the title), "
     "leave (asks before it is left); each is a text field over the whole page",
     dialog},
    {"window",
     "/window/<kind>/<name>: a page that asks for more than its pane: print, move (moves and "
     "resizes its window), fullscreen (on a click; the title tells whether it was granted); "
     "print-kind and permission ask for /page/print-<native|replaced> and "
     "/page/permission-<the state of geolocation>",
     windowRequest},
    {"auth",
     "/auth/<name>: 401 with a Basic sign-in challenge; with credentials that are not empty, "
     "/page/<name>-welcome",
     signIn},
    {"busy",
     "/busy/<ms>/<name>: a page whose script keeps its renderer busy for <ms> once loaded, in "
     "stretches of 200 ms; then its title turns \"done\"",
     busy},
    {"animated",
     "/animated/<name>: a page that draws on a canvas at every frame, as an animated "
     "advertisement does",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<canvas id=\"ad\" width=\"300\" height=\"250\"></canvas><script>"
                                  "const c = document.getElementById('ad').getContext('2d');"
                                  "function draw(t) {"
                                  " for (let i = 0; i < 40; ++i) {"
                                  "  c.fillStyle = `hsl(${(t / 10 + i * 9) % 360}, 80%, 50%)`;"
                                  "  c.fillRect((t / 5 + i * 23) % 300, i * 6, 40, 40);"
                                  " }"
                                  " requestAnimationFrame(draw);"
                                  "}"
                                  "requestAnimationFrame(draw);</script>"));
     }},
    {"half-busy", "/half-busy/<name>: a page whose timer keeps its renderer busy half the time",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>setInterval(() => {"
                                  " const end = performance.now() + 50;"
                                  " while (performance.now() < end) {}"
                                  "}, 100);</script>"));
     }},
    {"spin",
     "/spin/<when>/<name>: a page whose script loops for ever while \"loading\" or once "
     "\"loaded\"",
     spin},
    {"modified",
     "/modified/<name>: a page with a Last-Modified date and no caching headers; 304 Not "
     "Modified to a conditional request",
     modified},
    {"audio", "/audio/<name>: a page that plays a tone in a loop; its title turns \"playing\"",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<audio id=\"sound\" autoplay loop src=\"/tone\"></audio>"
                                  "<script>sound.onplaying = () => document.title = 'playing';"
                                  " addEventListener('click', () => sound.play());</script>"));
     }},
    {"typing",
     "/typing/<function>: a page with a text box that plays a person typing into it, with key "
     "events of its own and calls of window.<function>, ten times a second, asking for "
     "/page/round after each",
     [](const Asked &a) -> Answer {
         const QByteArray play = "reply.dispatchEvent(new KeyboardEvent('keydown', {key: 'a'}));"
                                 " window['" +
                                 a.arg(0) + "']?.(''); fetch('/page/round');";
         return ok(page("typing", "<textarea id=\"reply\" autofocus></textarea>"
                                  "<script>setInterval(() => { " +
                                      play + " }, 100);</script>"));
     }},
    {"service-worker",
     "/service-worker/<name>: a page that has a service worker answer every opening of a page of "
     "its site from its cache once it has been there",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>navigator.serviceWorker.register("
                                  "'/cache-first.js', {scope: '/'});</script>"));
     }},
    {"service-worker-by-frame",
     "/service-worker-by-frame/<name>: a page that registers that service worker with the "
     "register() of a frame it makes, whose realm the page's own guard has not reached",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(0), "<script>const frame = document.createElement('iframe');"
                                  "document.body.append(frame);"
                                  "frame.contentWindow.ServiceWorkerContainer.prototype.register"
                                  ".call(navigator.serviceWorker, '/cache-first.js', {scope: '/'})"
                                  ".catch(() => {});</script>"));
     }},
    {"hoard",
     "/hoard/<mb>/<name>: a page that writes <mb> MB that do not compress into its site's "
     "IndexedDB at each visit, then asks for /hoarded/<name>",
     [](const Asked &a) -> Answer {
         return ok(page(a.arg(1), "<script>"
                                  "const open = indexedDB.open('hoard', 1);"
                                  "open.onupgradeneeded = () => open.result.createObjectStore('s');"
                                  "open.onsuccess = () => {"
                                  "  const bytes = new Uint8Array(" +
                                      QByteArray::number(a.arg(0).toInt() << 20) +
                                      ");"
                                      "  for (let at = 0; at < bytes.length; at += 65536)"
                                      "    crypto.getRandomValues(bytes.subarray(at, at + 65536));"
                                      "  const store = open.result.transaction('s', 'readwrite');"
                                      "  store.objectStore('s').put(bytes, Date.now());"
                                      "  store.oncomplete = () => fetch('/hoarded/" +
                                      a.arg(1) +
                                      "');"
                                      "};</script>"));
     }},
    {"hoarded", "/hoarded/<name>: nothing, to be counted",
     [](const Asked &) -> Answer { return ok({}); }},
    {"cache-first.js", "/cache-first.js: that service worker",
     [](const Asked &) -> Answer {
         return Reply{response(
             200, "OK",
             "addEventListener('install', () => skipWaiting());"
             "addEventListener('activate', event => event.waitUntil(clients.claim()));"
             "addEventListener('fetch', event => {"
             " if (event.request.mode !== 'navigate') return;"
             " event.respondWith(caches.open('pages').then(cache =>"
             "  cache.match(event.request).then(kept => kept || fetch(event.request).then("
             "   answer => { cache.put(event.request, answer.clone()); return answer; }))));"
             "});",
             {}, "text/javascript")};
     }},
    {"tone", "/tone: the tone, a WAV file",
     [](const Asked &) -> Answer { return Reply{response(200, "OK", tone(), {}, "audio/wav")}; }},
};

// Not found, with the routes there are, for whoever wrote a path wrong.
Reply unknownRoute()
{
    QByteArray list = "<ul>";
    for (const Route &route : routes)
        list += "<li>" + QString::fromUtf8(route.serves).toHtmlEscaped().toUtf8() + "</li>";
    return Reply{response(404, "Not Found", page("not found", list + "</ul>"))};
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

void LocalHttpServer::serveOverTls(const QSslKey &key, const QSslCertificate &certificate,
                                   const QList<QSslCertificate> &askForClientCertificateOf)
{
    m_server.tls = QSslConfiguration::defaultConfiguration();
    m_server.tls.setPrivateKey(key);
    m_server.tls.setLocalCertificate(certificate);
    if (!askForClientCertificateOf.isEmpty()) {
        // Asked for, not required: a browser that sends none still gets its page.
        m_server.tls.setPeerVerifyMode(QSslSocket::QueryPeer);
        m_server.tls.setCaCertificates(askForClientCertificateOf);
    }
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
    if (path == "/favicon.ico") {
        socket->write(response(404, "Not Found", {}));
        socket->disconnectFromHost();
        return;
    }
    // Every connection is a QSslSocket (TcpServer), encrypted or not.
    if (m_keepLog)
        m_requests.append({QString::fromUtf8(path), m_clock.elapsed(),
                           lowerCaseHead.contains("\r\nauthorization:"),
                           !static_cast<QSslSocket *>(socket)->peerCertificate().isNull(),
                           headerValue(lowerCaseHead, "user-agent")});
    emit requested(QString::fromUtf8(path));

    for (const QPointer<QTcpSocket> &held : m_heldUntilAsked.values(path)) {
        if (held) {
            held->write(response(200, "OK", page("asked")));
            held->disconnectFromHost();
        }
    }
    m_heldUntilAsked.remove(path);

    Asked asked{socket,
                path,
                path.split('/'),
                lowerCaseHead,
                {},
                m_fileRoot,
                &m_heldUntilAsked,
                &m_forumSession,
                &m_openStreams};
    // The script that walks the chain on, for a page asked for as part of one.
    if (query.startsWith("chain=") && !m_chain.isEmpty()) {
        const int next = (query.mid(6).toInt() + 1) % int(m_chain.size());
        asked.chainScript = "<script>addEventListener('load', () => setTimeout(() => location = '" +
                            m_chain[next].toUtf8() + "?chain=" + QByteArray::number(next) + "', " +
                            QByteArray::number(m_chainPauseMs) + "));</script>";
    }
    const QByteArray name = asked.parts.value(1);
    const auto route = std::find_if(std::begin(routes), std::end(routes),
                                    [&name](const Route &r) { return name == r.name; });
    const Answer answer = route == std::end(routes) ? unknownRoute() : route->answer(asked);
    if (!answer)
        return; // the route has the socket
    QTimer::singleShot(answer->delayMs, socket, [socket, bytes = answer->bytes] {
        socket->write(bytes);
        socket->disconnectFromHost();
    });
}
