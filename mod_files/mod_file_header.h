// The file header record "TES4": version, author, description, masters, file flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mod_files/subrecords.h"

namespace rmf::mod_files {

struct ModFileHeader {
  std::uint32_t flags = 0;  // the TES4 record's flags: kMasterFileFlag, kLocalizedFileFlag
  float version = 0;        // HEDR
  std::uint32_t recordCount = 0;
  std::uint32_t nextObjectId = 0;
  std::string author;                // CNAM, Windows-1252 bytes
  std::string description;           // SNAM, Windows-1252 bytes (Windows1252ToUtf8 for output)
  std::vector<std::string> masters;  // MAST, in order

  bool operator==(const ModFileHeader&) const = default;
};

bool IsMasterFile(const ModFileHeader& header);
bool IsLocalized(const ModFileHeader& header);

// Reads the header's subrecords; the error names the subrecord at fault. HEDR is required (it
// tells a mod file from anything else that starts with "TES4").
std::optional<SubrecordError> ParseModFileHeader(const std::vector<Subrecord>& subrecords, std::uint32_t flags,
                                                 ModFileHeader& header);

// A zero-terminated text subrecord: the bytes before the first zero, or all of them without one.
std::string TextOf(Bytes payload);

}  // namespace rmf::mod_files
