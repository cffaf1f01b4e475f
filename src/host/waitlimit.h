#pragma once

#include <chrono>

namespace host {

// How long one read or write may wait for a pipe or device that takes or gives nothing before it
// fails with Timeout: 3 s unless set otherwise.
std::chrono::milliseconds WaitLimit();
void SetWaitLimit(std::chrono::milliseconds limit);

}  // namespace host
