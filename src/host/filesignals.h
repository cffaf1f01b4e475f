#pragma once

// Writing into a pipe whose reader has gone raises SIGPIPE, and writing past the file-size limit
// raises SIGXFSZ; either would end the program before the write could report its failure. With
// both ignored (or handled by the program) the write fails with EPIPE or EFBIG instead, which the
// file calls turn into result codes. The file layer calls this before its first open; calling it
// again does no harm.
namespace host {

void IgnoreFileSignals();

}  // namespace host
