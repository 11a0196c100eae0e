// The records of a suite shared by the worker threads of one incremental
// dynamic analysis: each worker takes the next untraced record when it has
// room for one, and puts its result in the record's own place, so the
// results do not depend on which worker traced which record.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "collapse/ida_suite.h"

namespace osc {

struct IdaWork {
  const IdaSetup& setup;
  const std::vector<IdaRecord>& records;
  std::vector<std::size_t> order;  // the records in the order they are handed out
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};  // records traced (or failed)
  std::vector<IdaRecordResult>& results;
  std::vector<std::exception_ptr> errors;  // per record: thrown by its trace
  IdaRecordSource* source = nullptr;       // when set, the records come from it

  // The next record to trace, or nothing when all have been taken.
  std::optional<std::size_t> Take() {
    if (source) return source->Take();
    const std::size_t k = next.fetch_add(1);
    if (k >= order.size()) return std::nullopt;
    return order[k];
  }
};

// The record's intensity and the rules of its trace; false when it cannot be
// traced at all (res.trace then says why).
bool BeginTrace(const IdaSetup& setup, const IdaRecord& rec, IdaRecordResult& res,
                TraceRules& rules);

// Traces records taken from `work` in `width` lanes (2, 4 or 8, supported)
// until none is left: one record per lane, each lane taking its record's next
// run as soon as its own ends, and a new record when a trace ends. Every
// run's numbers are RunScaled's, bit for bit. `stop` is asked as the runs
// go; when it says true the call throws "cancelled".
void TraceInLanes(int width, IdaWork& work, const std::function<bool()>& stop);

}  // namespace osc
