// Checks that a call fails with an osc::Error whose message names the
// problem, without a try/catch block in every test.
#pragma once

#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "model/error.h"

namespace osctest {

// The osc::Error that `call` throws, or nothing when it returns normally.
// Any other exception passes through.
std::optional<osc::Error> ErrorThrownBy(const std::function<void()>& call);

// The message of the osc::Error that `call` throws, or "no error".
std::string ErrorMessageOf(const std::function<void()>& call);

// Fails the calling test (at the caller's line) unless `call` throws an
// osc::Error whose message holds every needle and, when `kind` is given,
// whose kind is that.
void ExpectErrorNaming(const std::function<void()>& call, const std::vector<std::string>& needles,
                       std::optional<osc::Error::Kind> kind = std::nullopt,
                       std::source_location where = std::source_location::current());

}  // namespace osctest
