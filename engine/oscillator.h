// The oscillator of one period of a run, integrated across record intervals
// in equal substeps, with the cycle tracker run before every substep.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/cycle_tracker.h"
#include "engine/peaks.h"
#include "engine/post_peak_limit.h"
#include "engine/rk4.h"
#include "model/error.h"
#include "model/params.h"

namespace osc {

// The three result values of one record interval, at its end time.
struct IntervalLine {
  double time = 0;     // s
  double dispMm = 0;   // relative displacement, mm
  double accG = 0;     // total acceleration of the mass, g
  double forceKn = 0;  // hysteretic restoring force, kN
  // Energies at the end time, time histories only (kJ): relative input,
  // kinetic, damping and spring (elastic plus hysteretic) energy.
  double inputKj = 0, kineticKj = 0, dampingKj = 0, springKj = 0;
};

// Number of equal substeps for an interval of length L: the fewest whose
// length does not exceed TimeStep (a relative tolerance of 1e-6 absorbs the
// rounding of L / TimeStep), and at least one.
std::int64_t SubstepCount(double L, double TimeStep);

// The damping ratio's range, 0 <= zeta < 100 %, with the message of its box.
void CheckDampingRatio(const ParamSet& p);

// Throws the osc::Error an Oscillator of this parameter set would throw when
// built (a constant division by zero, a zero time step, a zero pinching width
// at rest), without building one; and a damping ratio outside 0 <= zeta <
// 100 % (named by its box).
void CheckOscillatorParams(const ParamSet& p, bool nonlinear);

// The oscillator of one period of a run: model constants, envelope limit,
// cycle tracker and state. Owns everything the integration loop touches, so
// the loop allocates nothing.
class Oscillator {
 public:
  Oscillator(const ParamSet& p, bool nonlinear);

  // At rest at the start of a period, with a fresh cycle tracker.
  void Start();

  // Integrates the interval [t0, t1], whose ground acceleration runs linearly
  // from a0 to a1 (both divided by PeakDisp), and returns its result line.
  // poll() is called once per substep; it may throw to stop the run.
  // WithEnergy also integrates the energies (time histories; a sweep does
  // not pay for them) and fills the line's energy fields. EverySubstep adds
  // the displacement and acceleration of every substep's end, computed as
  // the result line computes them, to `disp` and `acc` (the last substep's
  // are the line's own).
  template <bool WithEnergy = false, bool EverySubstep = false, class Poll>
  IntervalLine RkInterval(double t0, double t1, double a0, double a1, Poll& poll,
                          PeakTracker* disp = nullptr, PeakTracker* acc = nullptr);

  // The result line's relative displacement (mm) and total acceleration (g)
  // of a state.
  double DispMmOf(const State& y) const { return 1000.0 * model_.PeakDisp * y[0]; }
  double AccGOf(const State& y) const {
    return (((y[1] * model_.DampCoeff + (y[2] * model_.PeakResistance) / model_.PeakDisp) *
             model_.NegInvMass) *
            model_.PeakDisp) /
           kGravity;
  }

  const State& state() const { return Yst; }
  const EnergyState& energy() const { return energy_; }
  const CycleTracker& tracker() const { return tracker_; }

  State Yst{}, You{};

 private:
  [[noreturn]] void Fault(double x, const State& at) const;
  [[noreturn]] void TooManyCycles(double x) const;

  ParamSet params_;
  OscillatorModel model_;
  PostPeakLimit limit_;
  CycleTracker tracker_;
  double TimeStep_;
  double MassMN_;  // MassKg / 1e6, the mass in MN s^2/m
  EnergyState energy_{};
};

template <bool WithEnergy, bool EverySubstep, class Poll>
IntervalLine Oscillator::RkInterval(double t0, double t1, double a0, double a1, Poll& poll,
                                    PeakTracker* disp, PeakTracker* acc) {
  const double L = t1 - t0;
  const std::int64_t n = SubstepCount(L, TimeStep_);
  const double h = L / static_cast<double>(n);
  GroundSegment g;
  g.SegTime0 = t0;
  g.SegAcc0 = a0;
  g.Slope = (a1 - g.SegAcc0) / (t1 - g.SegTime0);

  State Dy, faultState;
  for (std::int64_t k = 0; k < n; ++k) {
    const double x = t0 + static_cast<double>(k) * h;
    poll();
    if (!tracker_.Update()) TooManyCycles(x);
    if (!Derivs(model_, g, tracker_.DegFactor, x, Yst, Dy)) Fault(x, Yst);
    if (!Rk4<WithEnergy>(model_, g, tracker_.DegFactor, Yst, Dy, x, h, You, faultState, &energy_))
      Fault(x, faultState);
    limit_.Apply(tracker_.CurDisp, You[2]);
    tracker_.ZNew = You[2];
    tracker_.ZOld = Yst[2];
    tracker_.CurDisp = You[0];
    Yst = You;
    if constexpr (EverySubstep) {
      disp->Add(DispMmOf(You));
      acc->Add(AccGOf(You));
    }
  }

  IntervalLine line;
  line.time = t1;
  line.dispMm = DispMmOf(You);
  line.accG = AccGOf(You);
  line.forceKn = 1000.0 * model_.PeakResistance * You[2];
  if constexpr (WithEnergy) {
    // Physical relative displacement x = PeakDisp u and restoring force
    // Fs = PeakResistance z turn m x'' + c x' + Fs = -m ag_phys (ag_phys =
    // PeakDisp ag) into the balance E_I = E_K + E_D + E_S with
    //   E_I = -m PeakDisp^2 int(ag v), E_D = c PeakDisp^2 int(v^2),
    //   E_S = PeakResistance PeakDisp int(z v), E_K = m (PeakDisp v)^2 / 2,
    // in MN m = MJ; times 1000 for kJ.
    const double dp2 = model_.PeakDisp * model_.PeakDisp;
    const double vPhys = model_.PeakDisp * You[1];
    line.inputKj = -1000.0 * (MassMN_ * dp2) * energy_.input;
    line.kineticKj = 500.0 * MassMN_ * (vPhys * vPhys);
    line.dampingKj = 1000.0 * (model_.DampCoeff * dp2) * energy_.damping;
    line.springKj = 1000.0 * (model_.PeakResistance * model_.PeakDisp) * You[3];
  }
  return line;
}

}  // namespace osc
