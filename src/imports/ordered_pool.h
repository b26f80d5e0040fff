#pragma once
// A pool of threads that does one piece of work for each index and hands the
// results back in index order, whatever the number of threads: what the
// caller makes of them is the same for one thread or many. At most a window
// of results waits to be taken, so memory does not grow with the count.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The threads this process may run on: its CPU affinity, which a container
// or taskset narrows; at least 1.
unsigned MachineJobs();

template <typename Result>
class OrderedPool {
 public:
  // work(index) for every index below count, on jobs threads (at least 1),
  // no more than window (at least jobs) of them ahead of the result taken
  // next. work runs on the pool's threads and must not throw.
  OrderedPool(std::size_t count, unsigned jobs, std::size_t window, std::function<Result(std::size_t)> work)
      : count_(count), work_(std::move(work)), slots_(std::max<std::size_t>({window, jobs, 1})) {
    for (unsigned i = 0; i < std::max(jobs, 1u); ++i) threads_.emplace_back([this] { Work(); });
  }
  // Starts no further work, and waits for what is under way.
  ~OrderedPool() {
    Stop();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // The result of the next index, once it is done; nullopt when it is not
  // done within wait, or when every result has been taken.
  std::optional<Result> Next(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (taken_ == count_) return std::nullopt;
    std::optional<Result>& slot = slots_[taken_ % slots_.size()];
    if (!done_.wait_for(lock, wait, [&] { return slot.has_value(); })) return std::nullopt;
    std::optional<Result> result = std::move(slot);
    slot.reset();
    ++taken_;
    room_.notify_all();
    return result;
  }

  bool AllTaken() const {
    const std::lock_guard lock(mutex_);
    return taken_ == count_;
  }

  // No index not yet begun is begun.
  void Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    room_.notify_all();
  }

 private:
  void Work() {
    for (;;) {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [&] { return stopped_ || next_ == count_ || next_ < taken_ + slots_.size(); });
      if (stopped_ || next_ == count_) return;
      const std::size_t index = next_++;
      lock.unlock();
      Result result = work_(index);
      lock.lock();
      slots_[index % slots_.size()] = std::move(result);
      if (index == taken_) done_.notify_one();
    }
  }

  const std::size_t count_;
  std::function<Result(std::size_t)> work_;
  mutable std::mutex mutex_;
  std::condition_variable room_, done_;  // for the workers, for the taker
  std::vector<std::optional<Result>> slots_;
  std::size_t next_ = 0, taken_ = 0;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};
