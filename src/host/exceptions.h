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

// The text an exception's message is shown with, in the error box and on the command line: a "."
// is appended unless the message is empty or already ends in "." or a character of lower code.
QString ErrorBoxText(const QString &message);
