// Work shared by several threads: every piece is done once, whatever the
// number of threads, and a failure reaches the caller after all have ended.
#include "platform/SharedWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(SharedWork, EveryPieceIsDoneOnceByAnyNumberOfThreads)
{
    for (std::size_t threads : {std::size_t(1), std::size_t(4), std::size_t(64)}) {
        std::vector<std::atomic<int>> done(5000);
        ShareWork(done.size(), threads, [&](std::size_t k) { done[k].fetch_add(1); });
        int wrong = 0;
        for (const std::atomic<int>& d : done)
            wrong += d.load() != 1;
        EXPECT_EQ(wrong, 0) << threads << " threads";
    }
    ShareWork(0, 4, [](std::size_t) { FAIL() << "no piece to do"; });
}

TEST(SharedWork, AFailureIsThrownOnOnceEveryThreadHasEnded)
{
    for (std::size_t threads : {std::size_t(1), std::size_t(4)}) {
        std::atomic<int> running{0}, done{0};
        EXPECT_THROW(ShareWork(10000, threads,
                               [&](std::size_t k) {
                                   running.fetch_add(1);
                                   if (k == 50)
                                       throw std::runtime_error("no memory");
                                   running.fetch_sub(1);
                                   done.fetch_add(1);
                               }),
                     std::runtime_error);
        // Only the failed piece is left unfinished: no thread is still at work.
        EXPECT_EQ(running.load(), 1) << threads << " threads";
        // Alone, the caller takes no piece after the failure.
        if (threads == 1) {
            EXPECT_EQ(done.load(), 50);
        }
    }
}

} // namespace
