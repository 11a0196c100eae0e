// The lockstep integration of W periods over a vector type V of W doubles:
// the equations of motion, the Runge-Kutta step and the post-peak limit as
// lane-wise operations, written in the order of engine/equations.h,
// engine/rk4.h and engine/post_peak_limit.h so every lane has the scalar
// bits. Included only by engine/sweep_kernel.cpp, where each width is
// instantiated inside a function compiled for its instruction set; hence
// everything here is forced inline.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/cycle_tracker.h"
#include "engine/lane_trackers.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "engine/post_peak_limit.h"
#include "engine/sweep_kernel.h"
#include "model/own_exp.h"

namespace osc::lanes {

#define OSC_LANE_INLINE [[gnu::always_inline]] inline

// Mask<V>: engine/lane_trackers.h.

template <class V>
OSC_LANE_INLINE V Sel(Mask<V> m, V a, V b) {
  return m ? a : b;
}

// |x| by clearing the sign bit, as fabs does.
template <class V>
OSC_LANE_INLINE V Abs(V x) {
  return std::bit_cast<V>(std::bit_cast<Mask<V>>(x) & 0x7fffffffffffffffLL);
}

template <class V>
struct Model {
  V Stiffness, PeakDisp, PeakResistance, DampCoeff, GlobalStiffDeg;
  V Pinch1, Pinch2, Pinch3, Pinch4, Pinch5, SatScale, PhiSym, PhiDir, NegInvMass;
  V LimitS, LimitZeroDisp;
};

template <class V>
using VState = V[4];

// engine/equations.h GroundSegment with each lane's own accelerations: lanes
// may carry records normalised by different Displacements @ Peak.
// T is double when the lanes share their substeps, V when each lane has its
// own.
template <class V, class T = double>
struct Segment {
  T SegTime0{};
  V SegAcc0{}, Slope{};
};

// engine/equations.h Derivs, lane-wise. Returns the lanes that fault.
template <class V, class T>
OSC_LANE_INLINE Mask<V> Derivs(const Model<V>& m, const Segment<V, T>& g, V DegFactor, T X, V* Y,
                               V* Dydx) {
  const V zero = V{};
  const V v = Y[1];
  const V eps = Y[3];
  const V s = 1.0 - eps * m.GlobalStiffDeg;
  Y[2] = Sel<V>(Y[2] == 0.0, zero + 1e-100, Y[2]);
  const V z = Y[2];

  const V zeta1 = (1.0 - OwnExpMostlyModerate(-m.Pinch2 * eps)) * m.Pinch1;
  const V zeta2 = (eps * m.Pinch4 + m.Pinch3) * (zeta1 + m.Pinch5);
  const V width = zeta2 * zeta2 + zeta2 * zeta2;
  const Mask<V> widthZero = width == 0.0;
  // Below -746 the exponential is exactly 0, as the scalar code's skip
  // gives: the call is skipped when it is so in every lane (the common case
  // away from z = 0). A NaN argument keeps its NaN. The skipped lanes take
  // exp(0) in the call, so the other lanes' arguments alone decide whether
  // it takes the short path.
  const V pinchArg = -(z * z) / width;
  const Mask<V> skip = pinchArg < -746.0;
  const bool anyNeeded = own_exp_detail::AndOfLanes(skip) == 0;
  const V pinchExp =
      anyNeeded ? Sel<V>(skip, zero, OwnExpMostlyModerate(Sel<V>(skip, zero, pinchArg))) : zero;
  const V h = 1.0 - pinchExp * zeta1;

  const V sv = Sel<V>(v > 0.0, zero + 1.0, Sel<V>(v < 0.0, zero - 1.0, zero));
  const V a = m.SatScale * z;
  const ExpPair<V> ea = OwnExpPair(a);
  const V q = Abs<V>((ea.plus - ea.minus) * 0.5);
  const V sz = Sel<V>(z > 0.0, zero + 1.0, zero - 1.0);
  const V phi = q * m.PhiSym + sz * (m.PhiDir * sv) * q;

  const V groundAcc = (X - g.SegTime0) * g.Slope + g.SegAcc0;

  Dydx[0] = v;
  Dydx[1] = (v * m.DampCoeff + (z * m.PeakResistance) / m.PeakDisp) * m.NegInvMass - groundAcc;
  Dydx[2] =
      (h * v) * ((((m.Stiffness * s) * m.PeakDisp) / m.PeakResistance) * (1.0 - DegFactor * phi));
  Dydx[3] = z * v;
  const V check = (Dydx[1] - Dydx[1]) + (Dydx[2] - Dydx[2]) + (Dydx[3] - Dydx[3]) +
                  (width - width) + (pinchArg - pinchArg);
  return widthZero | (check != 0.0);
}

// engine/rk4.h Rk4, lane-wise. Returns the lanes that fault.
template <class V, class T>
OSC_LANE_INLINE Mask<V> Rk4(const Model<V>& m, const Segment<V, T>& g, V DegFactor, const V* Yst,
                            const V* Dy, T X, T H, V* You) {
  V Ytrial[4], Dytrial[4], Dymid[4];
  const T hh = H * 0.5;
  const T h6 = H / 6.0;
  const T xh = hh + X;

  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dy[i] + Yst[i];
  Mask<V> fault = Derivs(m, g, DegFactor, xh, Ytrial, Dytrial);

  for (int i = 0; i < 4; ++i) Ytrial[i] = hh * Dytrial[i] + Yst[i];
  fault |= Derivs(m, g, DegFactor, xh, Ytrial, Dymid);

  for (int i = 0; i < 4; ++i) {
    Ytrial[i] = Dymid[i] * H + Yst[i];
    Dymid[i] = Dytrial[i] + Dymid[i];
  }
  const T xf = X + H;
  fault |= Derivs(m, g, DegFactor, xf, Ytrial, Dytrial);

  for (int i = 0; i < 4; ++i) You[i] = ((Dytrial[i] + Dy[i]) + 2.0 * Dymid[i]) * h6 + Yst[i];
  const V check = (You[0] - You[0]) + (You[1] - You[1]) + (You[2] - You[2]) + (You[3] - You[3]);
  return fault | (check != 0.0);
}

// engine/post_peak_limit.h PostPeakLimit::Apply, lane-wise.
template <class V>
OSC_LANE_INLINE V Limit(const Model<V>& m, V CurDisp, V z) {
  const V zero = V{};
  const V ZeroDisp = m.LimitZeroDisp;
  const V zmax = 1.0 - m.LimitS * (CurDisp - 1.0);
  z = Sel<V>((1.0 <= CurDisp) & (CurDisp <= ZeroDisp) & (z > zmax), zmax, z);
  z = Sel<V>((CurDisp >= 1.0) & (CurDisp >= ZeroDisp) & (z >= 0.0), zero, z);
  const V zmin = -1.0 - m.LimitS * (CurDisp + 1.0);
  z = Sel<V>((-ZeroDisp <= CurDisp) & (CurDisp <= -1.0) & (z < zmin), zmin, z);
  z = Sel<V>((CurDisp <= -1.0) & (CurDisp <= -ZeroDisp) & (z <= 0.0), zero, z);
  return z;
}

// Loads lane l of the model with p's oscillator and post-peak limit and
// resets its cycle tracker. False when p cannot drive the oscillator (the
// lane then holds a harmless model; a scalar rerun reports the error).
template <class V>
OSC_LANE_INLINE bool SetLane(Model<V>& m, int l, const ParamSet& p, bool nonlinear,
                             CycleTracker& tracker) {
  OscillatorModel om;
  PostPeakLimit lim;
  bool ok = true;
  try {
    CheckOscillatorParams(p, nonlinear);
    om = OscillatorModel::From(p);
    lim = PostPeakLimit::From(p, nonlinear);
  } catch (const Error&) {
    ok = false;
    om = OscillatorModel{};
    om.PeakDisp = om.PeakResistance = 1.0;
    lim = PostPeakLimit{};
  }
  m.Stiffness[l] = om.Stiffness;
  m.PeakDisp[l] = om.PeakDisp;
  m.PeakResistance[l] = om.PeakResistance;
  m.DampCoeff[l] = om.DampCoeff;
  m.GlobalStiffDeg[l] = om.GlobalStiffDeg;
  m.Pinch1[l] = om.Pinch1;
  m.Pinch2[l] = om.Pinch2;
  m.Pinch3[l] = om.Pinch3;
  m.Pinch4[l] = om.Pinch4;
  m.Pinch5[l] = om.Pinch5;
  m.SatScale[l] = om.SatScale;
  m.PhiSym[l] = om.PhiSym;
  m.PhiDir[l] = om.PhiDir;
  m.NegInvMass[l] = om.NegInvMass;
  m.LimitS[l] = lim.S;
  m.LimitZeroDisp[l] = lim.ZeroDisp;
  tracker.Reset(p.YieldRatio, p.BaseDegRate, p.CyclicDeg);
  return ok;
}

// The running extremes of every lane's displacement (mm) and acceleration
// (g) at the end of each substep, for peaks at every substep: lane-wise
// PeakTracker::Add of the numbers Oscillator::DispMmOf and AccGOf give.
template <class V>
struct SubstepPeaks {
  V dmin, dmax, amin, amax;
  OSC_LANE_INLINE void Reset(int l) {
    dmin[l] = amin[l] = 1000;
    dmax[l] = amax[l] = -1000;
  }
  OSC_LANE_INLINE void Add(const Model<V>& m, const V* Y) {
    const V d = 1000.0 * m.PeakDisp * Y[0];
    const V a = (((Y[1] * m.DampCoeff + (Y[2] * m.PeakResistance) / m.PeakDisp) * m.NegInvMass) *
                 m.PeakDisp) /
                kGravity;
    dmin = Sel<V>(d < dmin, d, dmin);
    dmax = Sel<V>(d > dmax, d, dmax);
    amin = Sel<V>(a < amin, a, amin);
    amax = Sel<V>(a > amax, a, amax);
  }
  // Lane l's extremes so far into its trackers.
  OSC_LANE_INLINE void Into(int l, PeakTracker& disp, PeakTracker& acc) const {
    disp.min = dmin[l];
    disp.max = dmax[l];
    acc.min = amin[l];
    acc.max = amax[l];
  }
};

enum class IntervalEnd { Fault, Stopped, Going };

// Lane l at the end of an interval: its result line's numbers, as the scalar
// oscillator computes them, go into the peaks (unless `addLine` is false:
// the peaks already hold every substep's); the lane faults when one is not
// finite and stops once |displacement| exceeds stopAboveMm.
template <class V>
OSC_LANE_INLINE IntervalEnd EndInterval(const Model<V>& m, const V* Y, int l, PeakTracker& disp,
                                        PeakTracker& acc, double stopAboveMm, bool addLine) {
  const double dispMm = 1000.0 * m.PeakDisp[l] * Y[0][l];
  const double accG =
      (((Y[1][l] * m.DampCoeff[l] + (Y[2][l] * m.PeakResistance[l]) / m.PeakDisp[l]) *
        m.NegInvMass[l]) *
       m.PeakDisp[l]) /
      kGravity;
  const double forceKn = 1000.0 * m.PeakResistance[l] * Y[2][l];
  if (!std::isfinite(dispMm) || !std::isfinite(accG) || !std::isfinite(forceKn))
    return IntervalEnd::Fault;
  if (addLine) {
    disp.Add(dispMm);
    acc.Add(accG);
  }
  return std::fabs(dispMm) > stopAboveMm ? IntervalEnd::Stopped : IntervalEnd::Going;
}

// Integrates ps[0 .. n) in the W lanes, lane l over recs[l] (all with the
// times of recs[0]) until its |displacement| exceeds stopAboveMm[l]; unused
// lanes repeat lane 0 and are never reported. Peaks at every substep when
// everyStep, else at the end of every interval.
template <class V, int W>
OSC_LANE_INLINE void Run(const ParamSet* ps, int n, bool nonlinear, const GroundRecord* const* recs,
                         const std::function<bool()>& stop,
                         const std::function<void(size_t)>& onInterval, LaneOutcome* out,
                         const double* stopAboveMm, bool everyStep) {
  const GroundRecord& rec = *recs[0];
  const GroundRecord* laneRec[W];
  for (int l = 0; l < W; ++l) laneRec[l] = recs[l < n ? l : 0];
  Model<V> m;
  bool live[W];
  double timeStep = ps[0].TimeStep;
  LaneTrackers<V, W> trackers;
  for (int l = 0; l < W; ++l) {
    const ParamSet& p = ps[l < n ? l : 0];
    live[l] = l < n && SetLane(m, l, p, nonlinear, trackers.tr[l]);
    if (l < n) out[l].ok = false;
    if (p.TimeStep != timeStep || (laneRec[l] != &rec && laneRec[l]->RecTime != rec.RecTime)) {
      live[l] = false;
    }
    trackers.Start(l, p.YieldRatio, live[l]);
  }

  V Yst[4] = {}, You[4] = {}, Dy[4];
  PeakTracker disp[W], acc[W];
  SubstepPeaks<V> substepPeaks;
  for (int l = 0; l < W; ++l) substepPeaks.Reset(l);
  bool finished[W] = {};
  int countdown = kPollEvery;
  const size_t N = rec.Points();
  for (size_t i = 2; i <= N; ++i) {
    const double t0 = rec.RecTime[i - 1], t1 = rec.RecTime[i];
    const double L = t1 - t0;
    const std::int64_t steps = SubstepCount(L, timeStep);
    const double h = L / static_cast<double>(steps);
    Segment<V> g;
    g.SegTime0 = t0;
    double acc0[W], slope[W];
    for (int l = 0; l < W; ++l) {
      acc0[l] = laneRec[l]->RecAcc[i - 1];
      slope[l] = (laneRec[l]->RecAcc[i] - acc0[l]) / (t1 - g.SegTime0);
    }
    std::memcpy(&g.SegAcc0, acc0, sizeof acc0);
    std::memcpy(&g.Slope, slope, sizeof slope);
    for (std::int64_t k = 0; k < steps; ++k) {
      const double x = t0 + static_cast<double>(k) * h;
      if (--countdown == 0) {
        countdown = kPollEvery;
        if (stop && stop()) ThrowCancelled();
      }
      const Mask<V> failed = trackers.Update(Yst);
      if (AnyLane<V>(failed))
        for (int l = 0; l < W; ++l)
          if (failed[l]) live[l] = false;
      const V deg = trackers.deg;
      Mask<V> fault = Derivs(m, g, deg, x, Yst, Dy);
      fault |= Rk4(m, g, deg, Yst, Dy, x, h, You);
      if (nonlinear) You[2] = Limit(m, Yst[0], You[2]);
      trackers.After(Yst);
      if (AnyLane<V>(fault)) {
        for (int l = 0; l < W; ++l) {
          if (!fault[l]) continue;
          live[l] = false;
          trackers.Stop(l);
        }
      }
      for (int c = 0; c < 4; ++c) Yst[c] = You[c];
      if (everyStep) substepPeaks.Add(m, You);
    }
    bool any = false;
    for (int l = 0; l < n; ++l) {
      if (!live[l] || finished[l]) continue;
      if (everyStep) substepPeaks.Into(l, disp[l], acc[l]);
      switch (EndInterval(m, You, l, disp[l], acc[l], stopAboveMm[l], !everyStep)) {
        case IntervalEnd::Fault:
          live[l] = false;
          trackers.Stop(l);
          break;
        case IntervalEnd::Stopped:
          finished[l] = true;
          out[l] = {{disp[l].Peak(), acc[l].Peak(), false}, true};
          break;
        case IntervalEnd::Going: any = true; break;
      }
    }
    if (!any) break;
    if (onInterval) onInterval(i);
  }
  for (int l = 0; l < n; ++l) {
    if (live[l] && !finished[l]) out[l] = {{disp[l].Peak(), acc[l].Peak(), true}, true};
  }
}

// StreamLanes: each lane carries its own run at its own point of the record;
// when a run ends the lane is loaded with the next one. With `times`, every
// run has its times and timeStep; without, each run goes over its own
// record's times with its own time step.
template <class V, int W>
OSC_LANE_INLINE void Stream(bool nonlinear, double timeStep, const GroundRecord* times,
                            LaneFeeder& feeder, const std::function<bool()>& stop, bool everyStep) {
  const size_t N = times ? times->Points() : 0;
  // Runs that share the times share their substeps: counted once.
  std::vector<std::int64_t> steps(N + 1, 0);
  std::vector<double> stepLength(N + 1, 0.0);
  bool countable = true;
  try {
    for (size_t i = 2; i <= N; ++i) {
      const double L = times->RecTime[i] - times->RecTime[i - 1];
      steps[i] = SubstepCount(L, timeStep);
      stepLength[i] = L / static_cast<double>(steps[i]);
    }
  } catch (const Error&) {
    countable = false;  // every run fails here; the scalar reruns say why
  }

  Model<V> m{};
  for (int l = 0; l < W; ++l) m.PeakDisp[l] = m.PeakResistance[l] = 1.0;  // free lanes
  LaneTrackers<V, W> trackers;
  bool busy[W] = {};
  long id[W] = {};
  const GroundRecord* rec[W] = {};
  double stopAbove[W] = {};
  double laneTimeStep[W] = {};
  size_t interval[W] = {};
  PeakTracker disp[W], acc[W];
  SubstepPeaks<V> substepPeaks;
  for (int l = 0; l < W; ++l) substepPeaks.Reset(l);
  V Yst[4] = {}, You[4] = {}, Dy[4];
  Segment<V, V> g;
  V step{}, stepCount{}, h{};  // the substep within the interval, their count, their length

  // Lane l at the start of interval i (2 .. its record's points). False when
  // the interval cannot be cut into substeps (the scalar rerun says why).
  const auto enter = [&](int l, size_t i) {
    interval[l] = i;
    const GroundRecord& r = times ? *times : *rec[l];
    const double t0 = r.RecTime[i - 1], t1 = r.RecTime[i];
    g.SegTime0[l] = t0;
    g.SegAcc0[l] = rec[l]->RecAcc[i - 1];
    g.Slope[l] = (rec[l]->RecAcc[i] - g.SegAcc0[l]) / (t1 - t0);
    step[l] = 0.0;
    if (times) {
      stepCount[l] = static_cast<double>(steps[i]);
      h[l] = stepLength[i];
      return true;
    }
    const double L = t1 - t0;
    std::int64_t n = 0;
    try {
      n = SubstepCount(L, laneTimeStep[l]);
    } catch (const Error&) {
      return false;
    }
    stepCount[l] = static_cast<double>(n);
    h[l] = L / static_cast<double>(n);
    return true;
  };
  // The record points of lane l's run.
  const auto points = [&](int l) { return times ? N : rec[l]->Points(); };
  const auto finish = [&](int l, const LaneOutcome& o) {
    busy[l] = false;
    trackers.Stop(l);
    feeder.Done(id[l], o);
  };
  // Loads free lanes until the feeder has nothing more.
  const auto fill = [&] {
    for (int l = 0; l < W; ++l) {
      if (busy[l]) continue;
      LaneJob job;
      if (!feeder.Next(job)) return;
      id[l] = job.id;
      busy[l] = true;
      const bool ok = SetLane(m, l, job.params, nonlinear, trackers.tr[l]);
      const bool sameTimes =
          !times || (job.params.TimeStep == timeStep &&
                     (job.record == times || job.record->RecTime == times->RecTime));
      rec[l] = job.record;
      laneTimeStep[l] = job.params.TimeStep;
      if (!ok || !countable || !sameTimes || points(l) < 2 || !enter(l, 2)) {
        finish(l, LaneOutcome{});
        --l;  // the lane is free again
        continue;
      }
      stopAbove[l] = job.stopAboveMm;
      disp[l] = PeakTracker{};
      acc[l] = PeakTracker{};
      substepPeaks.Reset(l);
      for (int c = 0; c < 4; ++c) {
        Yst[c][l] = 0.0;
        You[c][l] = 0.0;
      }
      trackers.Start(l, job.params.YieldRatio, true);
    }
  };

  fill();
  int countdown = kPollEvery;
  for (;;) {
    bool any = false;
    for (int l = 0; l < W; ++l) any |= busy[l];
    if (!any) return;
    if (--countdown == 0) {
      countdown = kPollEvery;
      if (stop && stop()) ThrowCancelled();
    }
    const V x = g.SegTime0 + step * h;
    bool freed = false;
    const Mask<V> failed = trackers.Update(Yst);
    if (AnyLane<V>(failed)) {
      for (int l = 0; l < W; ++l) {
        if (!failed[l]) continue;
        finish(l, LaneOutcome{});
        freed = true;
      }
    }
    const V deg = trackers.deg;
    Mask<V> fault = Derivs(m, g, deg, x, Yst, Dy);
    fault |= Rk4(m, g, deg, Yst, Dy, x, h, You);
    if (nonlinear) You[2] = Limit(m, Yst[0], You[2]);
    if (everyStep) substepPeaks.Add(m, You);
    step += 1.0;
    const Mask<V> intervalEnds = step == stepCount;
    trackers.After(Yst);
    // Lanes need a look only where one faults or ends its interval.
    const bool look = AnyLane<V>(fault | intervalEnds);
    for (int l = 0; look && l < W; ++l) {
      if (!busy[l]) continue;
      if (fault[l]) {
        finish(l, LaneOutcome{});
        freed = true;
        continue;
      }
      if (!intervalEnds[l]) continue;
      if (everyStep) substepPeaks.Into(l, disp[l], acc[l]);
      const IntervalEnd end = EndInterval(m, You, l, disp[l], acc[l], stopAbove[l], !everyStep);
      if (end == IntervalEnd::Going && interval[l] < points(l)) {
        if (enter(l, interval[l] + 1)) continue;
        finish(l, LaneOutcome{});
      } else if (end == IntervalEnd::Fault) {
        finish(l, LaneOutcome{});
      } else {
        finish(l, LaneOutcome{{disp[l].Peak(), acc[l].Peak(), end == IntervalEnd::Going},
                              true,
                              1000.0 * m.PeakDisp[l] * You[0][l],
                              interval[l]});
      }
      freed = true;
    }
    for (int c = 0; c < 4; ++c) Yst[c] = You[c];
    if (freed) fill();
  }
}

#undef OSC_LANE_INLINE

}  // namespace osc::lanes
