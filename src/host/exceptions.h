#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of every exception a command can raise; its message is what the error box shows.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString &Message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// An invalid floating-point operation, such as converting a signalling NaN.
class EInvalidOp : public Exception {
public:
    EInvalidOp();
};
