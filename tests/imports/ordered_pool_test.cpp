#include "imports/ordered_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// Later indexes finish first, yet the results come in index order, and no
// more than the window is ever done ahead of the one taken.
TEST(OrderedPoolTest, HandsResultsBackInOrderWithinItsWindow) {
  for (const unsigned jobs : {1u, 3u, 8u}) {
    SCOPED_TRACE(jobs);
    constexpr std::size_t Count = 60, Window = 10;
    std::atomic<std::size_t> taken = 0, mostAhead = 0;
    OrderedPool<std::size_t> pool(Count, jobs, Window, [&](std::size_t index) {
      // The pool counts a result taken just before the caller does.
      const std::size_t ahead = index - taken;
      std::size_t most = mostAhead;
      while (ahead > most && !mostAhead.compare_exchange_weak(most, ahead)) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds((Count - index) % 7 * 300));
      return index * index;
    });
    std::vector<std::size_t> results;
    while (results.size() < Count) {
      const std::optional<std::size_t> result = pool.Next(1s);
      ASSERT_TRUE(result.has_value());
      results.push_back(*result);
      ++taken;
    }
    for (std::size_t i = 0; i < Count; ++i) EXPECT_EQ(results[i], i * i);
    EXPECT_LE(mostAhead.load(), Window);
    EXPECT_TRUE(pool.AllTaken());
    EXPECT_EQ(pool.Next(1ms), std::nullopt);
  }
}

// A result not done in time is no result yet; one stopped pool begins no more.
TEST(OrderedPoolTest, WaitsNoLongerThanAskedAndBeginsNothingOnceStopped) {
  std::atomic<int> begun = 0;
  std::atomic<bool> release = false;
  {
    OrderedPool<int> pool(100, 2, 4, [&](std::size_t) {
      ++begun;
      while (!release) std::this_thread::sleep_for(1ms);
      return 1;
    });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(pool.Next(20ms), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 20ms);
    pool.Stop();
    release = true;
  }  // joins the two threads
  EXPECT_EQ(begun.load(), 2);
}

TEST(OrderedPoolTest, MachineJobsIsAtLeastOne) { EXPECT_GE(MachineJobs(), 1u); }
