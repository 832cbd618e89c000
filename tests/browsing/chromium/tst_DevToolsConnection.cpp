/*
 * Checks how commands, replies and events pass through a DevToolsConnection as JSON messages that
 * each end in a NUL byte. init() makes a fresh socket pair for each test; readCommand() takes what
 * the connection sent, and feed() writes to it in chunks of a chosen size. Replies are matched by
 * id, so a test must read a command before it can answer it. Both helpers run the event loop while
 * they wait, and the connection's handlers may be called during that time.
 */
#include "browsing/chromium/DevToolsConnection.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// The connection over one end of a socket pair; the test plays the browser at
// the other end, byte by byte where it matters.
class TestDevToolsConnection : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandsGoOutFramedWithTheirIds();
    void repliesFindTheirCommandsAndEventsComeInOrder_data();
    void repliesFindTheirCommandsAndEventsComeInOrder();
    void closingAnswersWhatWaits();

private:
    QJsonObject readCommand();
    void feed(const QByteArray &bytes, int chunkSize);

    // Is -1 while closed. The closing test sets it so when it hangs up, which keeps cleanup() from
    // closing the same number again.
    int m_peer = -1;
    // Kept only to ask how much is still unread at that end; the test does not close it.
    int m_connectionEnd = -1;
    std::unique_ptr<DevToolsConnection> m_connection;
    // Bytes read but not yet handed out by readCommand(), since one read can bring several
    // commands.
    QByteArray m_fromConnection;
};

// The test's end is made non-blocking because readCommand() reads until nothing is left. A
// blocking read would stop there and keep the event loop from running.
void TestDevToolsConnection::init()
{
    int ends[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    m_peer = ends[0];
    m_connectionEnd = ends[1];
    ::fcntl(m_peer, F_SETFL, O_NONBLOCK);
    m_connection = std::make_unique<DevToolsConnection>(m_connectionEnd);
    m_fromConnection.clear();
}

void TestDevToolsConnection::cleanup()
{
    // Goes before the peer is closed, so the connection does not see a hang-up during teardown.
    m_connection.reset();
    if (m_peer >= 0)
        ::close(m_peer);
    m_peer = -1;
}

// The next command the connection sent; empty, which no check takes for a
// command, where none came whole.
QJsonObject TestDevToolsConnection::readCommand()
{
    char buffer[4096];
    const bool whole = QTest::qWaitFor(
        [&] {
            // Ends at -1 when nothing is waiting and at 0 when the other end has closed.
            for (ssize_t got; (got = ::read(m_peer, buffer, sizeof buffer)) > 0;)
                m_fromConnection.append(buffer, got);
            return m_fromConnection.contains('\0');
        },
        5000);
    if (!whole)
        return {};
    const qsizetype end = m_fromConnection.indexOf('\0');
    const QJsonDocument message = QJsonDocument::fromJson(m_fromConnection.left(end));
    // Removes the NUL too and keeps the rest. After two sends the buffer may hold both messages,
    // and the second call then finds its own without reading.
    m_fromConnection.remove(0, end + 1);
    return message.object();
}

void TestDevToolsConnection::feed(const QByteArray &bytes, int chunkSize)
{
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize) {
        // mid() shortens the last chunk: 20 bytes in chunks of 7 go as 7, 7 and 6.
        const QByteArray chunk = bytes.mid(at, chunkSize);
        QCOMPARE(::write(m_peer, chunk.constData(), chunk.size()), chunk.size());
        // Read by the connection before the next chunk comes, so that each
        // chunk is a read of its own.
        QTRY_VERIFY([this] {
            // FIONREAD gives the bytes waiting at the connection's end. Without this wait the
            // kernel could join several chunks into one read, and the split rows would test
            // nothing.
            int unread = 0;
            ::ioctl(m_connectionEnd, FIONREAD, &unread);
            return unread == 0;
        }());
    }
}

void TestDevToolsConnection::commandsGoOutFramedWithTheirIds()
{
    m_connection->send("Browser.getVersion");
    m_connection->send("Page.navigate", {{"url", "http://127.0.0.1/页"}}, "session-1");
    const QJsonObject first = readCommand();
    const QJsonObject second = readCommand();
    QCOMPARE(first.value("method").toString(), "Browser.getVersion");
    // Without a session the field is left out, not sent empty.
    QVERIFY(!first.contains("sessionId"));
    QCOMPARE(second.value("method").toString(), "Page.navigate");
    QCOMPARE(second.value("params").toObject().value("url").toString(), "http://127.0.0.1/页");
    QCOMPARE(second.value("sessionId").toString(), "session-1");
    // Only the difference matters, not the values. A missing id reads as 0, so two commands
    // without ids fail as well.
    QVERIFY(first.value("id").toInt() != second.value("id").toInt());
}

void TestDevToolsConnection::repliesFindTheirCommandsAndEventsComeInOrder_data()
{
    QTest::addColumn<int>("chunkSize");
    // More than all the messages together, so they arrive in a single write.
    QTest::newRow("all at once") << 100000;
    QTest::newRow("in pieces that split messages") << 7;
    QTest::newRow("a byte at a time") << 1;
}

void TestDevToolsConnection::repliesFindTheirCommandsAndEventsComeInOrder()
{
    QFETCH(int, chunkSize);
    QStringList heard;
    // Makes a handler that notes its command's name with the result's "v" or the error text, such
    // as "c c-done" or "a no". The name is captured by value because the handler outlives this
    // call.
    const auto note = [&heard](const QString &command) {
        return [&heard, command](const QJsonObject &result, const QString &error) {
            heard << command + u' ' + (error.isEmpty() ? result.value("v").toString() : error);
        };
    };
    connect(m_connection.get(), &DevToolsConnection::event, this,
            [&heard](const QString &method, const QJsonObject &params, const QString &session) {
                heard << method + u' ' + params.value("v").toString() + u' ' + session;
            });
    QList<int> ids;
    // Reading each command straight after sending it ties the id to the name: ids[0] belongs to
    // "a".
    for (const QString command : {"a", "b", "c"}) {
        m_connection->send(command, {}, {}, note(command));
        ids << readCommand().value("id").toInt();
    }
    const auto message = [](const QJsonObject &object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\0';
    };
    const QJsonObject value{{"v", "x"}};
    // The replies come as c, a, b, so handing them out in the order of sending would fail. Events
    // lie between them, and the reply with id 9999 must leave no entry.
    feed(
        message({{"id", ids[2]}, {"result", QJsonObject{{"v", "c-done"}}}}) +
            message({{"method", "Page.loadEventFired"}, {"params", value}, {"sessionId", "s"}}) +
            message({{"id", ids[0]}, {"error", QJsonObject{{"code", -32000}, {"message", "no"}}}}) +
            message({{"method", "Target.targetCreated"}, {"params", value}}) +
            message({{"id", 9999}, {"result", QJsonObject{}}}) + // answers nothing of ours
            message({{"id", ids[1]}, {"result", QJsonObject{{"v", "b-done"}}}}),
        chunkSize);
    // One list holds replies and events, so their order among each other is checked too. There is
    // no further wait: the last message must be handled by the time its last byte has been read.
    // The event without a session ends in a space.
    QCOMPARE(heard, (QStringList{"c c-done", "Page.loadEventFired x s", "a no",
                                 "Target.targetCreated x ", "b b-done"}));
}

void TestDevToolsConnection::closingAnswersWhatWaits()
{
    QStringList errors;
    m_connection->send("Page.navigate", {}, "s",
                       [&errors](const QJsonObject &, const QString &e) { errors << e; });
    // Takes the command off the socket, so that only its answer is outstanding when the peer
    // closes.
    readCommand();
    QSignalSpy closed(m_connection.get(), &DevToolsConnection::closed);
    ::close(std::exchange(m_peer, -1));
    QTRY_COMPARE(closed.count(), 1);
    // Not waited for: the pending command must have its error by the time closed() is seen.
    QCOMPARE(errors.size(), 1);
    QVERIFY(!errors[0].isEmpty());
    QVERIFY(!m_connection->isOpen());
    // A command after the end is answered at once, not kept for ever.
    m_connection->send("Page.reload", {}, {},
                       [&errors](const QJsonObject &, const QString &e) { errors << e; });
    // No event loop runs between the send and this check, so the handler has to be called within
    // send(). The count of 2 also shows that the first handler was not called again.
    QCOMPARE(errors.size(), 2);
}

// The waits need an event loop, which the QCoreApplication made here provides without a display.
QTEST_GUILESS_MAIN(TestDevToolsConnection)
#include "tst_DevToolsConnection.moc"
