// The one error type of the computational library. Every failure stops the
// command that met it; the message names the problem (which box, which file,
// which line, which time in the record) so that it can be shown as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace osc {

class Error : public std::runtime_error {
 public:
  enum class Kind {
    Input,       // a box or option that cannot be used
    File,        // a file that cannot be opened, read or written, or is malformed
    Arithmetic,  // division by zero, overflow or invalid operation
    Limit,       // a size limit of the analysis (cycles, substeps)
    Cancelled,   // the user stopped the run
  };

  Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  Kind kind() const noexcept { return kind_; }

 private:
  Kind kind_;
};

}  // namespace osc
