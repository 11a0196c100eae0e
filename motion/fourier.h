// The Fourier amplitude spectrum of a record's acceleration, by FFTW
// (double precision, real input).
#pragma once

#include <vector>

#include "data/record.h"

namespace osc {

struct FourierSpectrum {
  std::vector<double> frequencyHz;  // f_k = k / (N dt), k = 0 .. N / 2
  std::vector<double> amplitude;    // |sum_n a_n exp(-2 pi i k n / N)| dt, m/s
};

// The spectrum of the samples as given (N of them), or zero-padded to the
// next power of two when padToPowerOfTwo. Needs evenly spaced points
// (osc::Error, Kind::Input, otherwise).
FourierSpectrum FourierAmplitude(const RawRecord& rec, bool padToPowerOfTwo = false);

// The same for samples at step dt (at least one sample).
FourierSpectrum FourierAmplitudeOf(const std::vector<double>& samples, double dt);

}  // namespace osc
