/*
 * Tests whether a record is evenly sampled and gives the answer either as an optional or as an
 * exception.
 */
#include "motion/uniform_step.h"

#include <cmath>
#include <string>

#include "model/error.h"

namespace osc {

std::optional<double> UniformStep(const RawRecord& rec) {
  if (rec.time.size() < 2) return std::nullopt;
  const double dt = rec.time[1] - rec.time[0];
  // Compared with the first interval, not the previous one, so a slow drift in spacing cannot pass
  // unnoticed.
  for (size_t i = 2; i < rec.time.size(); ++i)
    if (std::fabs((rec.time[i] - rec.time[i - 1]) - dt) > 1e-6 * dt) return std::nullopt;
  return dt;
}

double RequireUniformStep(const RawRecord& rec, const char* what) {
  const auto dt = UniformStep(rec);
  if (!dt)
    throw Error(Error::Kind::Input, std::string(what) +
                                        " needs evenly spaced points; the record's spacing "
                                        "varies (give --resample DT first)");
  return *dt;
}

}  // namespace osc
