#pragma once

#include <sys/resource.h>

// The test process's descriptor table, filled up as a program that has used up its descriptors
// finds it.

// The lowest descriptor number not in use.
int FirstFreeDescriptor();

// How many descriptors the process could open now, up to `most`: opens them and closes them again.
int OpenableDescriptors(int most = 64);

// While it lives, the soft descriptor limit stands where exactly `spare` descriptors are free below
// it, so that the open after those fails with EMFILE; the limit as it was comes back with
// RaiseAgain or at the end.
class FullDescriptorTable {
public:
    explicit FullDescriptorTable(int spare = 0);
    ~FullDescriptorTable();
    FullDescriptorTable(const FullDescriptorTable &) = delete;
    FullDescriptorTable &operator=(const FullDescriptorTable &) = delete;

    // Whether the limit could be lowered.
    bool IsFull() const { return lowered_; }

    void RaiseAgain();

private:
    rlimit saved_{};
    bool lowered_ = false;
};
