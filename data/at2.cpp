#include "data/record.h"
#include "model/error.h"

namespace osc {

bool LooksLikeAt2(std::string_view) { return false; }

RawRecord ParseAt2Text(std::string_view, const std::string& name) {
  throw Error(Error::Kind::File, name + ": AT2 files are not read yet");
}

}  // namespace osc
