#pragma once

// A reader of the output gone (`list big.dat | head -1`) ends the command at once and quietly, as
// SIGPIPE ends `cat`: the shell sees 141, and nothing is written on the standard error. The
// program ignores SIGPIPE so that a write can fail with EPIPE first; this then ends it by the
// signal itself.
[[noreturn]] void EndByClosedPipe();
