#include "exceptions.h"

#include <utility>

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

EInvalidOp::EInvalidOp() : Exception(QStringLiteral("Invalid floating point operation")) {}
