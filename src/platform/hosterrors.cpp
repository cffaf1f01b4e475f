/*
 * Every errno value gives GeneralFailure, so the result is never NoError.
 */
#include "platform/hosterrors.h"

namespace host {

std::int32_t CodeFromErrno(int) { return GeneralFailure; }

}  // namespace host
