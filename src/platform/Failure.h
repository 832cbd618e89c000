#pragma once

#include <QString>

#include <exception>

// The one kind of error the program raises. It carries the text the user is
// shown in the error box; handlers never catch it, the error display does.
class Failure : public std::exception
{
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
