#pragma once

#include <QString>

#include <cstdint>

// Failures of file calls in plain words, with the window's text for the result code after them:
// "films.dat: cannot open: too many levels of symbolic links (I/O error 1921.)". Every message of
// a failed file call, about a record file, a source or the standard streams, is made here, so
// that one code reads the same wherever it comes from.

// Why a call failed with `code`, in words: "too many levels of symbolic links". With the `name`
// the call was about, a few codes say more of what is there: a folder, a dangling link, a FIFO.
QString WhyInWords(std::int32_t code, const QString &name = QString());

// "<name>: <doing>: <why> (<the window's text>)"; without `doing`, "<name>: <why> (...)".
// `name` is the name as given (or "standard input"); messages escape what needs it.
QString FailureMessage(const QString &name, const QString &doing, std::int32_t code);
