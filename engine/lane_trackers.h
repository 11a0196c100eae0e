// The cycle trackers of the sweep kernel's lanes (engine/sweep_lanes.h).
// Included only there, inside functions compiled for each width's
// instruction set; hence everything here is forced inline.
#pragma once

#include <bit>
#include <vector>

#include "engine/cycle_tracker.h"
#include "model/own_exp.h"

namespace osc::lanes {

template <class V>
using Mask = own_exp_detail::IntOf<V>;

// The lanes' cycle trackers, run as the scalar stepper runs its tracker
// before every substep. CycleTracker::Update of a lane whose displacement is
// within its yield ratio only takes the next degradation factor; that is done
// here for all lanes at once, and the trackers are called, with their inputs
// (u and z at the end of the last substep, z at its start) handed over then,
// only for the lanes beyond it.
template <class V, int W>
struct LaneTrackers {
  std::vector<CycleTracker> tr = std::vector<CycleTracker>(W);
  V yield{}, deg{}, degNext{}, zOld{};
  Mask<V> on{};  // the lanes whose tracker runs

  // Lane l starts a run: tr[l] was reset for it with this yield ratio.
  [[gnu::always_inline]] inline void Start(int l, double yieldRatio, bool run) {
    yield[l] = yieldRatio;
    deg[l] = degNext[l] = 1.0;
    zOld[l] = 0.0;
    on[l] = run ? -1 : 0;
  }
  [[gnu::always_inline]] inline void Stop(int l) { on[l] = 0; }

  // Before a substep from the state Y. Returns the lanes whose tracker
  // counted too many cycles (their trackers stop).
  [[gnu::always_inline]] inline Mask<V> Update(const V* Y) {
    const Mask<V> within =
        std::bit_cast<V>(std::bit_cast<Mask<V>>(Y[0]) & 0x7fffffffffffffffLL) <= yield;
    const Mask<V> beyond = on & ~within;  // a NaN is beyond
    deg = (on & ~beyond) ? degNext : deg;
    Mask<V> failed{};
    if (own_exp_detail::AndOfLanes<Mask<V>>(~beyond) != 0) return failed;
    for (int l = 0; l < W; ++l) {
      if (!beyond[l]) continue;
      CycleTracker& t = tr[l];
      t.CurDisp = Y[0][l];
      t.ZNew = Y[2][l];
      t.ZOld = zOld[l];
      t.DegFactor = deg[l];
      if (!t.Update()) {
        failed[l] = -1;
        on[l] = 0;
      }
      deg[l] = t.DegFactor;
      degNext[l] = t.DegFactorNext;
    }
    return failed;
  }

  // After a substep: z at its start, as the next update sees it.
  [[gnu::always_inline]] inline void After(const V* Ystart) { zOld = Ystart[2]; }
};

// True when some lane of the mask is set.
template <class V>
[[gnu::always_inline]] inline bool AnyLane(Mask<V> m) {
  return own_exp_detail::AndOfLanes<Mask<V>>(~m) == 0;
}

}  // namespace osc::lanes
