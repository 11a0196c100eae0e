// The records a rank of oscilab-ida-mpi has been given and its threads have
// not yet taken: filled by the rank's main thread as rank 0 answers, taken
// by the threads that trace them, which wait while it is empty.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "collapse/ida_suite.h"

namespace osc {

class IdaRecordQueue final : public IdaRecordSource {
 public:
  std::optional<std::size_t> Take() override {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queued_.empty() || ended_; });
    if (queued_.empty()) return std::nullopt;
    const std::size_t i = queued_.front();
    queued_.pop_front();
    taken_.push_back(i);
    return i;
  }
  void Add(const std::vector<std::size_t>& records) {
    {
      std::lock_guard lock(mutex_);
      queued_.insert(queued_.end(), records.begin(), records.end());
    }
    ready_.notify_all();
  }
  // No more records will come (or the run stops): the threads stop waiting.
  void End() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ready_.notify_all();
  }
  bool Ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
  }
  std::size_t Queued() const {
    std::lock_guard lock(mutex_);
    return queued_.size();
  }
  std::size_t Taken() const {
    std::lock_guard lock(mutex_);
    return taken_.size();
  }
  // The records taken, in the order they were taken.
  std::vector<std::size_t> TakenRecords() const {
    std::lock_guard lock(mutex_);
    return taken_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::size_t> queued_;
  std::vector<std::size_t> taken_;
  bool ended_ = false;
};

}  // namespace osc
