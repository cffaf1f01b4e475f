#pragma once

#include "recordfilewrite.h"

#include <QString>

#include <chrono>
#include <memory>

// The record file taken for writing when it is there; null for a missing one, which an append
// makes at its end.
std::unique_ptr<RecordFileWrite> TakeForWritingIfThere(const QString &file,
                                                       std::chrono::milliseconds wait);
