/*
 * Turns a thrown osc::Error into a value that tests can inspect. ErrorThrownBy holds the only try
 * block, and the other two functions build on it.
 */
#include "error_message.h"

#include <gtest/gtest.h>

namespace osctest {

// Returns a copy, so the error outlives the catch block.
std::optional<osc::Error> ErrorThrownBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const osc::Error& e) {
    return e;
  }
  return std::nullopt;
}

std::string ErrorMessageOf(const std::function<void()>& call) {
  const std::optional<osc::Error> e = ErrorThrownBy(call);
  return e ? e->what() : "no error";
}

// The default for where is evaluated at the call, which puts failures on the test's own line.
// Without an error it stops after one failure; otherwise each missing needle and a wrong kind are
// reported separately.
void ExpectErrorNaming(const std::function<void()>& call, const std::vector<std::string>& needles,
                       std::optional<osc::Error::Kind> kind, std::source_location where) {
  const std::optional<osc::Error> e = ErrorThrownBy(call);
  if (!e) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "no osc::Error thrown";
    return;
  }
  const std::string message = e->what();
  for (const std::string& needle : needles) {
    if (message.find(needle) == std::string::npos)
      ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
          << "\"" << message << "\" does not name \"" << needle << "\"";
  }
  if (kind && e->kind() != *kind)
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
        << "\"" << message << "\" has kind " << static_cast<int>(e->kind()) << ", not "
        << static_cast<int>(*kind);
}

}  // namespace osctest
