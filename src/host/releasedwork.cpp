/*
 * Brackets work between a release and a take-back, counting depth so that a nested run on the same
 * object calls neither.
 */
#include "releasedwork.h"

namespace host {

void ReleasedWork::Run(const std::function<void()> &release, const std::function<void()> &work,
                       const std::function<void()> &takeBack)
{
    if (depth_++ == 0)
        release();
    const auto end = [&] {
        if (--depth_ == 0)
            takeBack();
    };
    try {
        work();
    } catch (...) {
        end();
        throw;
    }
    end();
}

}  // namespace host
