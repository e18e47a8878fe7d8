/*
 * Builds a ModFileHeader from subrecords that are already split, in one pass, and passes over
 * types it does not know. The flags come in separately because they stand in the record header,
 * not in a subrecord.
 */
#include "mod_files/mod_file_header.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "mod_files/mod_file_format.h"

namespace rmf::mod_files {
namespace {

constexpr Tag kHeaderDataTag = MakeTag("HEDR");
constexpr Tag kAuthorTag = MakeTag("CNAM");
constexpr Tag kDescriptionTag = MakeTag("SNAM");
constexpr Tag kMasterTag = MakeTag("MAST");
constexpr std::size_t kHeaderDataSize = 12;

}  // namespace

bool IsMasterFile(const ModFileHeader& header) { return (header.flags & kMasterFileFlag) != 0; }
bool IsLocalized(const ModFileHeader& header) { return (header.flags & kLocalizedFileFlag) != 0; }

std::string TextOf(Bytes payload) {
  // Bytes 41 42 00 43 give "AB"; an empty payload gives an empty string.
  const auto end = std::find(payload.begin(), payload.end(), std::uint8_t{0});
  return std::string(payload.begin(), end);
}

std::optional<SubrecordError> ParseModFileHeader(const std::vector<Subrecord>& subrecords, std::uint32_t flags,
                                                 ModFileHeader& header) {
  // Masters are appended below, so a reused object would otherwise keep those of an earlier file.
  header = ModFileHeader{};
  header.flags = flags;
  bool sawHeaderData = false;
  for (const Subrecord& s : subrecords) {
    if (s.type == kHeaderDataTag) {
      // The three loads below reach byte 11. A longer HEDR passes, and its extra bytes are
      // ignored.
      if (s.payload.size() < kHeaderDataSize)
        return SubrecordError{s.offset, "HEDR of " + std::to_string(s.payload.size()) + " bytes, expected 12"};
      header.version = std::bit_cast<float>(LoadU32(s.payload, 0));
      header.recordCount = LoadU32(s.payload, 4);
      header.nextObjectId = LoadU32(s.payload, 8);
      sawHeaderData = true;
    } else if (s.type == kAuthorTag) {
      header.author = TextOf(s.payload);
    } else if (s.type == kDescriptionTag) {
      header.description = TextOf(s.payload);
    } else if (s.type == kMasterTag) {
      header.masters.push_back(TextOf(s.payload));
    }
  }
  // No subrecord is at fault here, so the error points at the start of the data.
  if (!sawHeaderData) return SubrecordError{0, "the file header has no HEDR"};
  return std::nullopt;
}

}  // namespace rmf::mod_files
