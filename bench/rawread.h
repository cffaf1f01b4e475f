#pragma once

#include <QString>

#include <benchmark/benchmark.h>

// What every listing is measured against: the file read in 72-byte reads and nothing else.
void ReadInRecords(benchmark::State &state, const QString &file);
