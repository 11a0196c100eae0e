// Several elastic oscillators over one record at once, one per lane of a
// vector of doubles (8 lanes with AVX-512, 4 with AVX2, 2 with SSE2). Every
// lane goes through the same IEEE operations in the same order as
// ElasticResponse, so its peaks are ElasticResponse's, bit for bit, whatever
// the width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "data/record.h"
#include "spectra/elastic_spectrum.h"

namespace osc {

// One oscillator's peaks, or the error ElasticResponse throws for it (then
// `peaks` is left zero).
struct ElasticOutcome {
  ElasticPeaks peaks{};
  std::exception_ptr error;
};

// Peaks of the oscillators (periodsS[j], dampingRatios[j]), j = 0 .. n, over
// one record: out[j] is ElasticResponse(rec, scale, periodsS[j],
// dampingRatios[j], mode) bit for bit, or the exception it throws.
//
// Lanes step in lockstep, so oscillators share a batch only when they cut
// every interval of the record into the same number of steps (the count
// depends on the period and the interval's length); an oscillator that
// shares its counts with no other runs in two lanes of its own, and every
// oscillator ElasticResponse rejects runs alone through it. `width` is 1 (one by
// one), 2, 4 or 8; a width above SupportedKernelWidth() runs at that width.
// Throws osc::Error (Kind::Input) for any other width.
std::vector<ElasticOutcome> ElasticResponses(const RawRecord& rec, double scale,
                                             const double* periodsS, const double* dampingRatios,
                                             std::size_t n, PeakMode mode, int width);

// A record's intervals sorted into classes of equal length (by ==, as
// ElasticResponse's lookup compares them); a class is represented by its
// first interval in record order, whose length sets the class's step count
// and coefficients as the first lookup of that length does in
// ElasticResponse. They depend on the times alone, so a caller that runs
// several groups of oscillators over one record sorts them once.
struct IntervalClasses {
  std::vector<std::uint32_t> of;  // class of interval i (points i, i + 1)
  std::vector<double> length;     // representative length of each class
};
IntervalClasses IntervalClassesOf(const RawRecord& rec);

// ElasticResponses with the classes of rec's intervals given (as
// IntervalClassesOf(rec) sorts them).
std::vector<ElasticOutcome> ElasticResponses(const RawRecord& rec, const IntervalClasses& classes,
                                             double scale, const double* periodsS,
                                             const double* dampingRatios, std::size_t n,
                                             PeakMode mode, int width);

}  // namespace osc
