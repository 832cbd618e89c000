#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <functional>

// The program's side of a DevTools protocol connection: JSON messages, each
// ended by a NUL byte, over a stream. A command gets an id of its own, and the
// reply with that id goes to the command's callback, whatever order replies
// come in; a message without an id is an event. Commands and events of an
// attached target carry its session id.
class DevToolsConnection : public QObject
{
    Q_OBJECT
public:
    // `result` is the reply's result; `error` the peer's message where the
    // command failed, or a word of ours where the connection closed first.
    using Reply = std::function<void(const QJsonObject &result, const QString &error)>;

    // Takes over `descriptor`, one end of a connected stream socket.
    explicit DevToolsConnection(qintptr descriptor, QObject *parent = nullptr);
    // Whatever still waits hears nothing more.
    ~DevToolsConnection() override;

    void send(const QString &method, const QJsonObject &params = {}, const QString &sessionId = {},
              Reply reply = {});
    bool isOpen() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    // Waits until what was sent has been handed to the peer, or `milliseconds` passed.
    void flush(int milliseconds);
    // From now on nothing is heard: no reply, no event, no end. Commands
    // may still be sent, unanswered.
    void stopListening();

signals:
    void event(const QString &method, const QJsonObject &params, const QString &sessionId);
    // The peer has gone; the commands still waiting got an error first.
    void closed();

private:
    void onReadyRead();
    void onDisconnected();
    void dispatch(const QByteArray &message);

    QLocalSocket m_socket;
    QByteArray m_received; // the start of a message whose end is yet to come
    int m_lastId = 0;
    QHash<int, Reply> m_waiting;
};

// A string field of a protocol message; empty where there is none.
inline QString stringField(const QJsonObject &message, const char *key)
{
    return message.value(QLatin1String(key)).toString();
}
