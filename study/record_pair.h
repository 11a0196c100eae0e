// Two-component records: the second horizontal component of a record, read
// beside the first for RotD spectra.
#pragma once

#include <cstddef>
#include <string>

#include "data/record.h"
#include "study/study.h"

namespace osc {

// Reads r.component2 with the record's scale and checks it against `first`
// (the first component as read and scaled): every interval of their common
// points equal within one part in 10^6. Both are then cut to the shorter's
// points. The SHA-256 of the file's bytes into *sha256 and its own count of
// points into *points when given. Throws osc::Error (Kind::File) naming the
// file (and where the record was listed).
RawRecord ReadSecondComponent(const StudyRecord& r, RawRecord& first, std::string* sha256,
                              std::size_t* points);

}  // namespace osc
