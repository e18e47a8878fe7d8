// Reads the records the preview needs from their subrecords.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "preview/mod_file_format.h"
#include "preview/mod_file_records.h"
#include "preview/subrecords.h"

namespace rmf::preview {

// KYWD, RACE, FLST, ARMO, ARMA.
bool IsNeededRecordType(Tag type);

// Appends the record to the list of its kind (a type not needed is ignored). A subrecord whose
// size does not fit its meaning (a form ID that is not 4 bytes, a DNAM too short, KWDA not
// matching KSIZ) is an error, and nothing is appended.
std::optional<SubrecordError> ParseNeededRecord(const RecordHeader& header, std::uint64_t fileOffset,
                                                const std::vector<Subrecord>& subrecords, ModFileRecords& records);

}  // namespace rmf::preview
