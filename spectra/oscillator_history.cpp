#include "spectra/oscillator_history.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/energy_balance.h"
#include "engine/modes.h"
#include "engine/oscillator.h"
#include "engine/period_run.h"
#include "model/error.h"
#include "model/number_text.h"
#include "spectra/elastic_spectrum.h"

namespace osc {

namespace {

void Peaks(OscillatorHistory& h) {
  for (double d : h.dispMm) h.peakDispMm = std::max(h.peakDispMm, std::fabs(d));
  for (double a : h.accG) h.peakAccG = std::max(h.peakAccG, std::fabs(a));
}

// int_0^h f dt from f and f' at both ends; the error is h^5 f^(4) / 720.
double TrapezoidWithEndSlopes(double h, double f0, double f1, double d0, double d1) {
  return 0.5 * h * (f0 + f1) + (h * h / 12.0) * (d0 - d1);
}

// The balance error of the histories' energies, as EnergyBalance measures it.
double BalanceError(const OscillatorHistory& h) {
  EnergyBalance balance;
  for (std::size_t i = 0; i < h.inputKj.size(); ++i) {
    IntervalLine line;
    line.inputKj = h.inputKj[i];
    line.kineticKj = h.kineticKj[i];
    line.dampingKj = h.dampingKj[i];
    line.springKj = h.springKj[i];
    balance.Add(line);
  }
  return balance.Error();
}

// The recursion of ElasticResponse, with the state kept at every point.
void ElasticHistory(const RawRecord& rec, double T, double zeta, OscillatorHistory& h) {
  const double omega = 2.0 * std::numbers::pi / T;
  const double w2 = omega * omega, twoZetaW = 2.0 * zeta * omega;
  double u = 0, v = 0;
  // Per unit mass (kJ per tonne): E_I = -int(ag v dt), E_D = int(2 zeta w v^2 dt).
  double input = 0, damping = 0;
  const auto keep = [&](double t) {
    h.timeS.push_back(t);
    h.dispMm.push_back(u * 1000.0);
    h.accG.push_back((-twoZetaW * v - w2 * u) / kGravity);
    h.force.push_back(w2 * u / kGravity);
    h.inputKj.push_back(input);
    h.kineticKj.push_back(0.5 * (v * v));
    h.dampingKj.push_back(damping);
    h.springKj.push_back(0.5 * (w2 * (u * u)));
  };
  keep(rec.time.front());
  double lastLength = -1;
  ElasticStepCoefficients c{};
  long n = 1;
  for (std::size_t i = 0; i + 1 < rec.time.size(); ++i) {
    const double length = rec.time[i + 1] - rec.time[i];
    if (length != lastLength) {
      n = ElasticStepCount(length, T);
      if (n == 0) {
        throw Error(Error::Kind::Limit, "period " + FormatNumber(T) + " s: an interval of " +
                                            FormatNumber(length) + " s would take too many steps");
      }
      c = ComputeElasticStep(omega, zeta, length / n);
      lastLength = length;
    }
    const double a0 = rec.acc[i], a1 = rec.acc[i + 1];
    const double slope = (a1 - a0) / length, hs = length / n;
    double aStart = a0;
    for (long k = 1; k <= n; ++k) {
      const double aEnd = k == n ? a1 : a0 + (a1 - a0) * (static_cast<double>(k) / n);
      const double un = c.a11 * u + (c.a12 * v + (c.b11 * aStart + c.b12 * aEnd));
      const double vn = c.a22 * v + (c.a21 * u + (c.b21 * aStart + c.b22 * aEnd));
      // The energy integrands f = ag v and v^2 over the step by the corrected
      // trapezoid h/2 (f0 + f1) + h^2/12 (f0' - f1'), exact for cubics: the
      // relative acceleration r = -ag - 2 zeta w v - w^2 u gives f' exactly,
      // (ag v)' = slope v + ag r and (v^2)' = 2 v r.
      const double r0 = -aStart - twoZetaW * v - w2 * u;
      const double r1 = -aEnd - twoZetaW * vn - w2 * un;
      input -= TrapezoidWithEndSlopes(hs, aStart * v, aEnd * vn, slope * v + aStart * r0,
                                      slope * vn + aEnd * r1);
      damping += twoZetaW * TrapezoidWithEndSlopes(hs, v * v, vn * vn, 2.0 * v * r0, 2.0 * vn * r1);
      u = un;
      v = vn;
      aStart = aEnd;
    }
    keep(rec.time[i + 1]);
  }
}

// The program's oscillator, stepped as IntegratePeriod steps it.
void InelasticHistory(const ParamSet& p, bool nonlinear, const GroundRecord& rec,
                      const StopRequested& stop, OscillatorHistory& h) {
  Oscillator osc(p, nonlinear);
  osc.Start();
  auto poll = CountdownPoll{[&stop](double) { return stop && stop(); }};
  const std::size_t N = rec.Points();
  h.timeS.push_back(rec.RecTime[1]);
  h.dispMm.push_back(0);
  h.accG.push_back(0);
  h.force.push_back(0);
  for (auto* e : {&h.inputKj, &h.kineticKj, &h.dampingKj, &h.springKj}) e->push_back(0);
  for (std::size_t i = 2; i <= N; ++i) {
    // The energies ride beside the motion without feeding back into it, so the
    // motion is the same as the study's rows to the last digit.
    const IntervalLine line = osc.RkInterval<true>(rec.RecTime[i - 1], rec.RecTime[i],
                                                   rec.RecAcc[i - 1], rec.RecAcc[i], poll);
    if (!std::isfinite(line.dispMm) || !std::isfinite(line.accG) || !std::isfinite(line.forceKn)) {
      throw Error(Error::Kind::Arithmetic, "overflow at t = " + FormatNumber(line.time) +
                                               " s: the response is beyond the range of a double");
    }
    h.timeS.push_back(line.time);
    h.dispMm.push_back(line.dispMm);
    h.accG.push_back(line.accG);
    h.force.push_back(line.forceKn);
    h.inputKj.push_back(line.inputKj);
    h.kineticKj.push_back(line.kineticKj);
    h.dampingKj.push_back(line.dampingKj);
    h.springKj.push_back(line.springKj);
  }
}

}  // namespace

OscillatorHistory RunOscillatorHistory(const RawRecord& record, OscillatorKind kind,
                                       const ParamSet& params, double periodS, double dampingPct,
                                       double eta, const StopRequested& stop, bool keepLoopShape) {
  if (eta != 0 && kind != OscillatorKind::Nonlinear) {
    throw Error(Error::Kind::Input, "a strength factor needs the nonlinear oscillator");
  }
  OscillatorHistory h;
  if (kind == OscillatorKind::Elastic) {
    ElasticResponse(record, 1.0, periodS, dampingPct / 100, PeakMode::Samples);  // its checks
    h.forceCaption = "Force / weight (-)";
    h.energyCaption = "Energy / mass (kJ/t)";
    ElasticHistory(record, periodS, dampingPct / 100, h);
  } else {
    const bool nl = kind == OscillatorKind::Nonlinear;
    InelasticCase c = MakeInelasticCase(params, nl, dampingPct, record);
    c.keepLoopShape = keepLoopShape;
    const ParamSet p =
        eta > 0 ? StrengthScaledParams(c, periodS, eta) : PeriodParams(c.base, periodS);
    h.forceCaption = "Force (kN)";
    h.energyCaption = "Energy (kJ)";
    InelasticHistory(p, nl, NormaliseRecord(record, p.PeakDisp), stop, h);
  }
  Peaks(h);
  h.balanceError = BalanceError(h);
  return h;
}

OscillatorHistory RunDerivedHistory(const RawRecord& record, const ParamSet& derived,
                                    const StopRequested& stop) {
  OscillatorHistory h;
  h.forceCaption = "Force (kN)";
  h.energyCaption = "Energy (kJ)";
  InelasticHistory(derived, true, NormaliseRecord(record, derived.PeakDisp), stop, h);
  Peaks(h);
  h.balanceError = BalanceError(h);
  return h;
}

}  // namespace osc
