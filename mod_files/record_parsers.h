// Reads the records the preview needs from their subrecords.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mod_files/mod_file_format.h"
#include "mod_files/mod_file_records.h"
#include "mod_files/subrecords.h"

namespace rmf::mod_files {

// KYWD, RACE, FLST, ARMO, ARMA.
bool IsNeededRecordType(Tag type);

// Appends the record to the list of its kind (a type not needed is ignored). A subrecord whose
// size does not fit its meaning (a form ID that is not 4 bytes, a DNAM too short, KWDA not
// matching KSIZ) is an error, and nothing is appended.
std::optional<SubrecordError> ParseNeededRecord(const RecordHeader& header, std::uint64_t fileOffset,
                                                const std::vector<Subrecord>& subrecords, ModFileRecords& records);

}  // namespace rmf::mod_files
