// Splits a record's data into its subrecords.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "mod_files/byte_span.h"

namespace rmf::mod_files {

struct Subrecord {
  Tag type = 0;
  Bytes payload;
  std::size_t offset = 0;  // of its header within the record data
};

struct SubrecordError {
  std::size_t offset = 0;  // within the record data
  std::string what;
};

// Fills `out` with the subrecords of `data` in order. An "XXXX" subrecord (4-byte payload) gives
// the size of the next subrecord, whose own u16 size is then ignored; the XXXX itself is not
// listed. Every size is checked against the bytes left before the payload is taken; on the first
// inconsistency the error is returned and `out` holds the subrecords before it.
std::optional<SubrecordError> SplitSubrecords(Bytes data, std::vector<Subrecord>& out);

}  // namespace rmf::mod_files
