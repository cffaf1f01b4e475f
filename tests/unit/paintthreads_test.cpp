// The threads Qt's painting hands work to are started once and kept: an idle half minute must not
// end them, since making a new one later may take descriptors the program no longer has.
#include "paintthreads.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>
#include <set>

TEST(PaintThreads, AreStartedOnceAndNeverExpire)
{
    int argc = 1;
    char name[] = "paintthreads_test";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    StartPaintThreads();
    QThreadPool *pool = QThreadPool::globalInstance();
    EXPECT_LT(pool->expiryTimeout(), 0) << "idle threads would end and be made anew";
    EXPECT_GE(pool->maxThreadCount(), 1);
    EXPECT_LE(pool->maxThreadCount(), 2);
    // Work given to the pool now runs on threads that are already there: as many as it keeps,
    // each task on a thread of its own, and no more are made.
    const int count = pool->maxThreadCount();
    std::mutex lock;
    std::set<QThread *> threads;
    QSemaphore started;
    QSemaphore release;
    QSemaphore finished;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < count; ++i) {
            pool->start([&] {
                {
                    const std::lock_guard<std::mutex> guard(lock);
                    threads.insert(QThread::currentThread());
                }
                started.release();
                release.acquire();
                finished.release();
            });
        }
        started.acquire(count);
        release.release(count);
        finished.acquire(count);  // not waitForDone, which ends the pool's threads
    }
    EXPECT_EQ(threads.size(), std::size_t(count));
}
