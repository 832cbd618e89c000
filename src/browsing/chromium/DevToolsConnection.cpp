/*
 * Carries JSON commands out and replies and events in over one local socket. send() numbers each
 * command and keeps its callback in m_waiting; onReadyRead() cuts the incoming bytes into
 * messages, and dispatch() passes each to the callback with its id or emits it as an event. A
 * callback leaves m_waiting when its reply comes, when the peer goes, or when stopListening()
 * drops it.
 */
#include "browsing/chromium/DevToolsConnection.h"

#include <QJsonDocument>

DevToolsConnection::DevToolsConnection(qintptr descriptor, QObject *parent) : QObject(parent)
{
    m_socket.setSocketDescriptor(descriptor);
    connect(&m_socket, &QLocalSocket::readyRead, this, &DevToolsConnection::onReadyRead);
    connect(&m_socket, &QLocalSocket::disconnected, this, &DevToolsConnection::onDisconnected);
}

DevToolsConnection::~DevToolsConnection()
{
    // The socket tells of its end as it goes, after the other members.
    m_socket.disconnect(this);
}

void DevToolsConnection::send(const QString &method, const QJsonObject &params,
                              const QString &sessionId, Reply reply)
{
    // With no connection the callback runs inside this call, before send() returns.
    if (!isOpen()) {
        if (reply)
            reply({}, QStringLiteral("not connected"));
        return;
    }
    QJsonObject message{{QStringLiteral("id"), ++m_lastId},
                        {QStringLiteral("method"), method},
                        {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty())
        message.insert(QStringLiteral("sessionId"), sessionId);
    if (reply)
        m_waiting.insert(m_lastId, std::move(reply));
    m_socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0');
}

void DevToolsConnection::flush(int milliseconds)
{
    if (isOpen() && m_socket.bytesToWrite() > 0)
        m_socket.waitForBytesWritten(milliseconds);
}

void DevToolsConnection::stopListening()
{
    // The socket itself stays open, which lets send() and flush() go on working; the bare
    // disconnect() below cuts off whoever listens to this object's signals.
    m_socket.disconnect(this);
    m_waiting.clear();
    disconnect();
}

void DevToolsConnection::onReadyRead()
{
    m_received += m_socket.readAll();
    qsizetype start = 0;
    // With "{a}", a NUL and "{b" received, "{a}" is dispatched, start becomes 4, and "{b" stays
    // for the next read.
    for (qsizetype end; (end = m_received.indexOf('\0', start)) >= 0; start = end + 1)
        dispatch(m_received.mid(start, end - start));
    m_received.remove(0, start);
}

void DevToolsConnection::dispatch(const QByteArray &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text).object();
    const QString sessionId = message.value(QStringLiteral("sessionId")).toString();
    if (!message.contains(QStringLiteral("id"))) {
        emit event(message.value(QStringLiteral("method")).toString(),
                   message.value(QStringLiteral("params")).toObject(), sessionId);
        return;
    }
    // Ids start at 1, so a missing number, read as 0, matches no command. take() removes the entry
    // first, so a callback runs once at most and may itself send.
    const Reply reply = m_waiting.take(message.value(QStringLiteral("id")).toInt());
    if (!reply)
        return;
    const QJsonValue error = message.value(QStringLiteral("error"));
    reply(message.value(QStringLiteral("result")).toObject(),
          error.isObject() ? error.toObject().value(QStringLiteral("message")).toString()
                           : QString());
}

void DevToolsConnection::onDisconnected()
{
    // What arrived before the end still counts.
    onReadyRead();
    // Moved out first, so that a callback calling stopListening() does not clear the hash being
    // walked.
    const QHash<int, Reply> waiting = std::exchange(m_waiting, {});
    for (const Reply &reply : waiting)
        reply({}, QStringLiteral("connection closed"));
    emit closed();
}
