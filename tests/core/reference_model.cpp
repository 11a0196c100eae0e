/*
 * Integrates a hysteretic oscillator through a ground record with fourth-order Runge-Kutta steps,
 * for one period or a sweep of periods, and throws RefFault when a checked value is invalid.
 * RefAnalysis derives the constants, then for each period resets the tracker, loads the record and
 * passes its intervals to RkInterval. There each substep runs TrackerUpdate, Derivs and Rk4 in
 * that order; the tracker judges the previous substep by CurDisp, ZNew and ZOld and leaves
 * DegFactor for Derivs. P must be filled before the tracker is reset or the record loaded, since
 * both divide by P.PeakDisp.
 */
#include "reference_model.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace reftest {

namespace {

// Every formula's value goes through Ok(); every division through Div().
double Ok(double v, const char* what, double t) {
  // Infinity and NaN are both caught here, close to where they arise, so the message names the
  // term that failed first and not a later result it spoiled.
  if (!std::isfinite(v)) {
    throw RefFault(std::string("overflow or invalid operation in ") + what +
                   " at t = " + std::to_string(t));
  }
  return v;
}

double Div(double a, double b, const char* what, double t) {
  // Negative zero compares equal and is caught too. A NaN divisor slips past this test, but its
  // quotient then fails in Ok.
  if (b == 0.0) {
    throw RefFault(std::string("division by zero in ") + what + " at t = " + std::to_string(t));
  }
  return Ok(a / b, what, t);
}

double Sqrt(double a, const char* what) {
  // A NaN is not less than zero, so it passes here and is stopped by Ok after the root.
  if (a < 0.0) throw RefFault(std::string("square root of a negative number in ") + what);
  return Ok(std::sqrt(a), what, 0);
}

double Number(const std::map<std::string, std::string>& texts, const char* name) {
  const auto it = texts.find(name);
  if (it == texts.end()) throw RefFault(std::string("no text for ") + name);
  const char* s = it->second.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  while (*end == ' ') ++end;
  // The whole text must be used up: "12  " passes because the blanks were skipped, while "12x"
  // leaves end on the x and fails.
  if (end == s || *end != '\0') throw RefFault(std::string("not a number in ") + name);
  return v;
}

}  // namespace

// Keys are looked up by name, so their order does not matter, and a missing one throws. Derived
// members stay zero until RefComputeDerived runs.
RefParams RefParamsFromTexts(const std::map<std::string, std::string>& texts) {
  RefParams p;
  p.Stiffness = Number(texts, "stiffness");
  p.MassKg = Number(texts, "mass");
  p.DampingRatio = Number(texts, "damping");
  p.PeakDisp = Number(texts, "disp-peak");
  p.PeakResistance = Number(texts, "peak-resistance");
  p.TimeStep = Number(texts, "time-step");
  p.YieldDisp = Number(texts, "disp-yield");
  p.ShapeProp1 = Number(texts, "shape1");
  p.ResistanceSF = Number(texts, "resistance-sf");
  p.ShapeProp2 = Number(texts, "shape2");
  p.Pinch1 = Number(texts, "pinch1");
  p.Pinch2 = Number(texts, "pinch2");
  p.Pinch3 = Number(texts, "pinch3");
  p.Pinch4 = Number(texts, "pinch4");
  p.Pinch5 = Number(texts, "pinch5");
  p.GlobalStiffDeg = Number(texts, "global-stiffness");
  p.CyclicDeg = Number(texts, "cyclic");
  p.InCycleAlpha = Number(texts, "alpha");
  return p;
}

// Only inputs are copied. Taking over the library's derived values as well would carry an error in
// them into both sides of a comparison.
RefParams RefParamsFrom(const osc::ParamSet& in) {
  RefParams p;
  p.Stiffness = in.Stiffness;
  p.MassKg = in.MassKg;
  p.DampingRatio = in.DampingRatio;
  p.PeakDisp = in.PeakDisp;
  p.PeakResistance = in.PeakResistance;
  p.TimeStep = in.TimeStep;
  p.YieldDisp = in.YieldDisp;
  p.ShapeProp1 = in.ShapeProp1;
  p.ResistanceSF = in.ResistanceSF;
  p.ShapeProp2 = in.ShapeProp2;
  p.Pinch1 = in.Pinch1;
  p.Pinch2 = in.Pinch2;
  p.Pinch3 = in.Pinch3;
  p.Pinch4 = in.Pinch4;
  p.Pinch5 = in.Pinch5;
  p.GlobalStiffDeg = in.GlobalStiffDeg;
  p.CyclicDeg = in.CyclicDeg;
  p.InCycleAlpha = in.InCycleAlpha;
  return p;
}

void RefComputeDerived(RefParams& p) {
  // Weight comes first because DampCoeff uses it. With a mass of 1e6, a stiffness of 4 and a
  // damping ratio of 5 (percent), Weight is 9.81, the root is 2 and DampCoeff is 0.2.
  p.Weight = Ok(p.MassKg * 9.81 / 1e6, "Weight", 0);
  const double prod = Ok(p.Stiffness * p.Weight, "DampCoeff", 0);
  const double q = Sqrt(Ok(prod / 9.81, "DampCoeff", 0), "DampCoeff");
  p.DampCoeff = Ok((p.DampingRatio + p.DampingRatio) * 0.01 * q, "DampCoeff", 0);
  const double e = Ok(std::exp(p.PeakResistance + p.PeakResistance), "Kappa", 0);
  const double r = Sqrt(Ok(e * 3.0 - 2.0, "Kappa", 0), "Kappa");
  // A PeakResistance of 0 gives e = 1 and r = 1, so the divisor is zero and the run faults.
  // Clearly negative values make the root's argument negative and fault earlier.
  p.Kappa = Div(2.7, r - 1.0, "Kappa", 0);
  p.BaseDegRate = 1e-12;
}

double RefEngine::LibExp(double x) { return std::exp(x); }

// Entry 0 is never given an extreme, so the tracker can read the cycle before cycle 1 and find
// zero.
RefEngine::RefEngine() : CycleMax(10001, 0.0), CycleMin(10001, 0.0) {}

void RefEngine::LoadRecord(const std::vector<std::pair<double, double>>& record) {
  RecTime.assign(record.size() + 1, 0.0);
  RecAcc.assign(record.size() + 1, 0.0);
  RecSlope.assign(record.size() + 1, 0.0);
  for (size_t n = 1; n <= record.size(); ++n) {
    RecTime[n] = record[n - 1].first;
    // Displacements are integrated as multiples of PeakDisp, so the ground acceleration must be
    // scaled by it as well.
    RecAcc[n] = Div(record[n - 1].second, P.PeakDisp, "record", 0);
  }
}

void RefEngine::ResetTracker() {
  for (int c = 0; c <= 10000; ++c) {
    CycleMax[c] = 0;
    CycleMin[c] = 0;
  }
  // The starting count of 1 matters: TrackerUpdate opens a new cycle when the count becomes even
  // on a rising substep.
  HalfCycles = 1;
  CycleNo = 1;
  DegFactorNext = 1;
  DegFactor = 1;
  RunMax = 0;
  RunMin = 0;
  // Scaled like CurDisp, so the tracker can compare the two directly.
  YieldRatio = Div(P.YieldDisp, P.PeakDisp, "YieldRatio", 0);
  Reversing = 0;
}

// Y[2] is the velocity, Y[3] the hysteretic force ratio z and Y[4] the energy term; the
// displacement Y[1] is not needed. DegFactor stays fixed through the four evaluations of a
// substep. The call may change Y[3], and it fills the interpolation cache.
void RefEngine::Derivs(double X, double* Y, double* Dydx) {
  // This is the start of the substep and serves only the messages; X, which may be its middle or
  // end, is the time used for the ground motion.
  const double t = x_;
  const double eps = Y[4];
  const double v = Y[2];
  // 1. energy stiffness factor
  const double s = Ok(1 - eps * P.GlobalStiffDeg, "s", t);
  // 2. zero guard
  if (Y[3] == 0.0) Y[3] = 1e-100;
  // The guard has written 1e-100 back into the caller's array. It keeps z / |z| defined below, and
  // its square, 1e-200, is still above zero in a double.
  const double z = Y[3];
  // 3. pinching severity
  const double zeta1 = Ok((1 - Ok(Exp(-P.Pinch2 * eps), "exp", t)) * P.Pinch1, "zeta1", t);
  // 4. pinching width
  const double zeta2 = Ok((eps * P.Pinch4 + P.Pinch3) * (zeta1 + P.Pinch5), "zeta2", t);
  // 5. pinching factor
  const double zsq = Ok(std::pow(z, 2), "z^2", t);
  const double wsq = Ok(std::pow(zeta2, 2) + std::pow(zeta2, 2), "zeta2^2", t);
  // With no energy yet, zeta1 is 0 and zeta2 is Pinch3 * Pinch5, so a zero in either of these
  // faults at the first evaluation.
  const double ratio = Div(zsq, wsq, "pinching", t);
  const double h = Ok(1 - Exp(-ratio) * zeta1, "h", t);
  // 6. velocity sign
  double sv = 0;
  if (v < 0) sv = -1;
  if (v > 0) sv = 1;
  // 7. saturation
  const double a = Ok(P.ResistanceSF * P.PeakResistance * z, "a", t);
  // The hyperbolic sine is built from Exp so that swapping that pointer changes every exponential
  // in these equations. Either exponential overflows once its argument passes about 709.
  const double ea = Ok(Exp(a), "exp(a)", t);
  const double ema = Ok(Exp(-a), "exp(-a)", t);
  const double q = Ok(std::fabs((ea - ema) * 0.5), "sinh", t);
  // 8. loop-shape term
  const double c0 = Div(P.Kappa, P.ShapeProp1 + P.ShapeProp2, "c0", t);
  const double sz = Div(z, std::fabs(z), "sign of z", t);
  // When z and v have the same sign the two parts add up to Kappa * q. When they differ, the
  // ShapeProp1 part is subtracted, and at zero velocity it vanishes.
  const double Phi = Ok(q * (c0 * P.ShapeProp2) + sz * ((c0 * P.ShapeProp1) * sv) * q, "Phi", t);
  // 9. ground acceleration
  const int i = static_cast<int>(SegIndex);
  // The slope is worked out at the first evaluation of an interval and reused by the rest. Whoever
  // changes SegIndex must clear SlopeReady, or the old start point would be used with the new
  // index. SegIndex must be at least 2, as point 0 is a placeholder.
  if (SlopeReady != 1) {
    SegTime0 = RecTime[i - 1];
    SegAcc0 = RecAcc[i - 1];
    RecSlope[i] = Div(RecAcc[i] - SegAcc0, RecTime[i] - SegTime0, "slope", t);
    SlopeReady = 1;
  }
  // Linear interpolation: between (0.02, 1) and (0.04, 3) the slope is 100, so X = 0.03 gives 2.
  GroundAcc = Ok((X - SegTime0) * RecSlope[i] + SegAcc0, "GroundAcc", t);
  // 10. - 13.
  Dydx[1] = v;
  const double m = Ok(P.MassKg / 1e6, "mass", t);
  const double f =
      Ok(v * P.DampCoeff + Div(z * P.PeakResistance, P.PeakDisp, "dv/dt", t), "dv/dt", t);
  Dydx[2] = Ok(f * Div(-1, m, "dv/dt", t) - GroundAcc, "dv/dt", t);
  const double kk = Div((P.Stiffness * s) * P.PeakDisp, P.PeakResistance, "dz/dt", t);
  Dydx[3] = Ok((h * v) * Ok(kk * (1 - DegFactor * Phi), "dz/dt", t), "dz/dt", t);
  Dydx[4] = Ok(z * v, "deps/dt", t);
}

// Dy must already hold the derivatives at X. The new state goes to You, and Yst is only read, so
// the caller still has the old state afterwards.
void RefEngine::Rk4(double* Yst, double* Dy, int N, double X, double H, double* You, double nstep) {
  (void)nstep;
  const double t = x_;
  const double hh = H * 0.5;
  const double h6 = H / 6;
  const double xh = hh + X;
  for (int i = 1; i <= N; ++i) Ytrial[i] = Ok(hh * Dy[i] + Yst[i], "Rk4", t);
  Derivs(xh, Ytrial, Dytrial);
  for (int i = 1; i <= N; ++i) Ytrial[i] = Ok(hh * Dytrial[i] + Yst[i], "Rk4", t);
  Derivs(xh, Ytrial, Dymid);
  for (int i = 1; i <= N; ++i) {
    // The third slope must be used alone before the next line adds the second to it in the same
    // array. That sum frees Dytrial for the fourth slope.
    Ytrial[i] = Ok(Dymid[i] * H + Yst[i], "Rk4", t);
    Dymid[i] = Ok(Dytrial[i] + Dymid[i], "Rk4", t);
  }
  const double xf = X + H;
  Derivs(xf, Ytrial, Dytrial);
  for (int i = 1; i <= N; ++i) {
    You[i] = Ok(((Dytrial[i] + Dy[i]) + 2 * Dymid[i]) * h6 + Yst[i], "Rk4", t);
  }
  if (!Option1) return;

  // Post-peak envelope limit.
  const double ak = (P.InCycleAlpha * P.Stiffness) * P.PeakDisp;
  // The limit line falls from 1 at displacement 1 to 0 at ZeroDisp. If ak is twice PeakResistance,
  // S is 2 and ZeroDisp 1.5, so at CurDisp = 1.25 zmax is 0.5. CurDisp is the displacement at the
  // start of this substep, not You[1].
  const double ZeroDisp = Ok(1 + Div(P.PeakResistance, ak, "ZeroDisp", t), "ZeroDisp", t);
  if (1 <= CurDisp && CurDisp <= ZeroDisp) {
    const double S = Div(ak, P.PeakResistance, "S", t);
    const double zmax = Ok(1 - S * (CurDisp - 1), "zmax", t);
    if (You[3] > zmax) {
      You[3] = zmax;
      ++cov.limitPosLine;
    }
  }
  // Past the end of the line only force of the same sign as the displacement is removed; a
  // negative z is left alone.
  if (CurDisp >= 1 && CurDisp >= ZeroDisp && You[3] >= 0) {
    if (You[3] != 0) ++cov.limitPosZero;
    You[3] = 0;
  }
  // The mirror image for negative displacement: with S = 2, CurDisp = -1.25 gives zmin = -0.5.
  if (-ZeroDisp <= CurDisp && CurDisp <= -1) {
    const double S = Div(ak, P.PeakResistance, "S", t);
    const double zmin = Ok(-1 - S * (CurDisp + 1), "zmin", t);
    if (You[3] < zmin) {
      You[3] = zmin;
      ++cov.limitNegLine;
    }
  }
  if (CurDisp <= -1 && CurDisp <= -ZeroDisp && You[3] <= 0) {
    if (You[3] != 0) ++cov.limitNegZero;
    You[3] = 0;
  }
}

void RefEngine::TrackerUpdate() {
  // Inside the yield range no turns, extremes or cycles are recorded, and the factor reached so
  // far stays in force.
  if (std::fabs(CurDisp) <= YieldRatio) {
    DegFactor = DegFactorNext;
    return;
  }
  ++cov.beyondYield;
  // 1. downward turn
  if (Reversing == 0 && ZNew < ZOld) {
    HalfCycles = HalfCycles + 1;
    Reversing = 1;
  }
  // 2. upward turn
  if (Reversing == 1 && ZNew > ZOld) {
    HalfCycles = HalfCycles + 1;
    // From the starting count of 1, a falling substep gives 2, a rising one 3 and the next rising
    // one 4, which opens cycle 2. After that a fall gives 5 and the first rise 6, which opens
    // cycle 3.
    if (std::floor(HalfCycles / 2) == HalfCycles / 2) {
      // Keeps CycleNo within the 10001 entries of the cycle arrays.
      if (CycleNo + 1 > 10000) throw RefFault("more than 10000 cycles");
      CycleNo = CycleNo + 1;
      Reversing = 0;
    }
  }
  // 3. cycle extremes
  const int c = static_cast<int>(CycleNo);
  if (CurDisp > CycleMax[c]) {
    CycleMax[c] = CurDisp;
    // A new cycle's maximum starts at zero, so its first positive displacement replaces RunMax
    // even when an earlier cycle went further: 1.8 can drop to 0.6.
    RunMax = CurDisp;
  }
  if (CurDisp < CycleMin[c]) {
    CycleMin[c] = CurDisp;
    RunMin = CurDisp;
  }
  // 4. degradation factor
  if (CycleMax[c - 1] == 0) {
    DegFactor = 1 + P.BaseDegRate;
    DegFactorNext = 1 + P.BaseDegRate;
    ++cov.rule1;
  } else if (CurDisp >= RunMax || CurDisp <= RunMin) {
    ++cov.rule2;
    // In cycle 3 with CyclicDeg = 0.05 this is 1.15. Within this rule the factor can only stay or
    // rise.
    const double w = 1 + c * P.CyclicDeg;
    if (w >= DegFactorNext) {
      if (w > DegFactorNext) ++cov.rule2Raised;
      DegFactor = w;
      DegFactorNext = w;
    }
  } else {
    ++cov.rule3;
    // When both extremes already exceed those of the previous cycle the factor is kept; otherwise
    // it may rise by the tiny base rate.
    if (std::fabs(CycleMax[c - 1]) < std::fabs(CycleMax[c]) &&
        std::fabs(CycleMin[c - 1]) < std::fabs(CycleMin[c])) {
      ++cov.rule3Kept;
    } else {
      const double w = 1 + c * P.BaseDegRate;
      if (w > DegFactorNext) {
        ++cov.rule3Raised;
        DegFactor = w;
        DegFactorNext = w;
      }
    }
  }
  // These records never feed back into the model. ResetTracker leaves them alone, so the maxima
  // span all periods of a sweep, while halfCycles holds the latest count.
  if (c > cov.maxCycleNo) cov.maxCycleNo = c;
  if (DegFactor > cov.maxDegFactor) cov.maxDegFactor = DegFactor;
  cov.halfCycles = static_cast<long>(HalfCycles);
}

void RefEngine::RkInterval(double* Yst, int N, double t0, double t1, double TimeStep, double* You,
                           RefLine out[3]) {
  // Written as a negation so that a NaN step is refused too.
  if (!(TimeStep > 0)) throw RefFault("time step must be positive");
  const double L = t1 - t0;
  // The interval is cut into equal substeps: 0.01 at a step of 0.004 gives 2.5, hence three. The
  // small allowance stops a quotient that rounding left just above 10 from becoming 11 substeps.
  double n = std::ceil(L / TimeStep - 1e-6);
  if (n < 1) n = 1;
  const double h = L / n;
  double Dy[5];
  for (double k = 0; k < n; k = k + 1) {
    // Computed from k each time, so rounding errors do not add up along the interval.
    const double x = t0 + k * h;
    x_ = x;
    TrackerUpdate();
    Derivs(x, Yst, Dy);
    Rk4(Yst, Dy, N, x, h, You, n);
    ++cov.substeps;
    ZNew = You[3];
    // Must be read before Yst is overwritten below, or ZOld would equal ZNew and the tracker would
    // never see a turn.
    ZOld = Yst[3];
    CurDisp = You[1];
    for (int j = 1; j <= N; ++j) Yst[j] = You[j];
  }
  const double u = You[1], v = You[2], z = You[3];
  const double disp = 1000 * P.PeakDisp * u;
  // The ground acceleration is left out, which makes this the absolute acceleration of the mass,
  // in units of g.
  const double acc =
      ((v * P.DampCoeff + z * P.PeakResistance / P.PeakDisp) * (-1 / (P.MassKg / 1e6))) *
      P.PeakDisp / 9.81;
  out[0] = {t1, Ok(disp, "result", t1)};
  out[1] = {t1, Ok(acc, "result", t1)};
  out[2] = {disp, Ok(1000 * P.PeakResistance * z, "result", t1)};
}

namespace {

// Returns the largest magnitude of b. An empty list would give 1000, but a record of two points
// already yields one line.
double PeakOf(const std::vector<RefLine>& lines) {
  double mn = 1000, mx = -1000;
  for (const RefLine& l : lines) {
    if (l.b < mn) mn = l.b;
    if (l.b > mx) mx = l.b;
  }
  return std::fabs(mn) >= std::fabs(mx) ? std::fabs(mn) : std::fabs(mx);
}

}  // namespace

RefRun RefAnalysis(const RefParams& entered, int ModeCode,
                   const std::vector<std::pair<double, double>>& record) {
  RefRun run;
  run.ModeCode = ModeCode;
  RefEngine e;
  e.P = entered;
  RefComputeDerived(e.P);
  const bool linear = ModeCode == 2 || ModeCode == 5 || ModeCode == 6;
  e.Option1 = !linear;
  // Has to follow RefComputeDerived, which would overwrite it. So small a Kappa leaves the force
  // almost proportional to displacement.
  if (linear) e.P.Kappa = 0.001;
  int PeriodCount = 1;
  if (ModeCode == 3 || ModeCode == 5) PeriodCount = 20;
  if (ModeCode == 4 || ModeCode == 6) PeriodCount = 100;
  const bool spectrum = ModeCode >= 3;

  for (int PeriodNo = 1; PeriodNo <= PeriodCount; ++PeriodNo) {
    double T = 0;
    if (spectrum) {
      // Twenty periods run from 0.1 to 2.0, a hundred from 0.05 to 5.0.
      T = (ModeCode == 3 || ModeCode == 5) ? PeriodNo / 10.0 : PeriodNo / 20.0;
      const double pi = std::numbers::pi;
      // Solves T = 2 pi sqrt(m / K) for the mass, replacing the entered one. Weight and DampCoeff
      // must follow it; Kappa depends only on PeakResistance here and stays.
      e.P.MassKg = e.P.Stiffness * 1e6 * T * T / (4 * pi * pi);
      e.P.Weight = e.P.MassKg * 9.81 / 1e6;
      e.P.DampCoeff = (e.P.DampingRatio + e.P.DampingRatio) * 0.01 *
                      Sqrt(e.P.Stiffness * e.P.Weight / 9.81, "DampCoeff");
    }
    e.ResetTracker();
    e.LoadRecord(record);
    if (record.size() < 2) throw RefFault("a record needs two points");
    double Yst[5] = {}, You[5] = {};
    // ResetTracker does not touch these three. Left over from the previous period, they would
    // mislead the first TrackerUpdate of this one.
    e.ZNew = 0;
    e.ZOld = 0;
    e.CurDisp = 0;
    run.dyndisp.clear();
    run.dynacc.clear();
    run.dynloops.clear();
    const int N = static_cast<int>(record.size());
    // Interval i joins points i - 1 and i, so N points give N - 1 result lines.
    for (int i = 2; i <= N; ++i) {
      e.SegIndex = i;
      e.SlopeReady = 0;
      RefLine out[3];
      e.RkInterval(Yst, 4, e.RecTime[i - 1], e.RecTime[i], e.P.TimeStep, You, out);
      for (int k = 1; k <= 4; ++k) Yst[k] = You[k];
      run.dyndisp.push_back(out[0]);
      run.dynacc.push_back(out[1]);
      run.dynloops.push_back(out[2]);
    }
    const double RespDisp = PeakOf(run.dyndisp);
    if (!spectrum) {
      run.RespDisp = RespDisp;
      if (ModeCode == 1) {
        run.hasDuctility = true;
        // Both are in millimetres: a peak of 60 over a yield of 0.02 m gives 3.
        run.Ductility = Div(RespDisp, e.P.YieldDisp * 1000, "ductility", 0);
      }
      run.NatPeriod =
          6.2831852 * Sqrt(Div(e.P.Weight, 9.81 * e.P.Stiffness, "period", 0), "period");
      run.Frequency = Div(1, run.NatPeriod, "frequency", 0);
      run.CircFrequency = Div(6.2831852, run.NatPeriod, "frequency", 0);
    } else {
      const double RespAcc = PeakOf(run.dynacc);
      run.dispspec.push_back({T, RespDisp});
      run.accspec.push_back({T, RespAcc});
    }
  }
  // After a sweep these hold the mass, weight and damping of the last period, not the entered
  // ones.
  run.params = e.P;
  run.coverage = e.cov;
  return run;
}

}  // namespace reftest
