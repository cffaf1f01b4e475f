#include "paintthreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>

namespace {

// Each kept thread holds a descriptor and a stack for good, and a program started under a tight
// descriptor limit must still come up; fills of one window gain little from more.
constexpr int MostPaintThreads = 2;

}  // namespace

void StartPaintThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), MostPaintThreads));
    // Every task waits until all have started, so the pool has to start a thread for each: an idle
    // thread would be given the next task before a new one is made.
    const int count = pool->maxThreadCount();
    QSemaphore started;
    QSemaphore release;
    QSemaphore finished;
    for (int i = 0; i < count; ++i) {
        pool->start([&] {
            started.release();
            release.acquire();
            finished.release();
        });
    }
    started.acquire(count);
    release.release(count);
    finished.acquire(count);
}
