// The framing of the game's mod files (.esm/.esp): a file header record, then records and
// groups, each behind a 24-byte header. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mod_files/byte_span.h"

namespace rmf::mod_files {

// Record and group headers have the same size.
inline constexpr std::size_t kEntryHeaderSize = 24;
// Subrecord header: type (4 bytes), size (u16).
inline constexpr std::size_t kSubrecordHeaderSize = 6;

inline constexpr Tag kGroupTag = MakeTag("GRUP");
inline constexpr Tag kFileHeaderTag = MakeTag("TES4");
// A subrecord whose 4-byte payload is the size of the next subrecord, for sizes past a u16.
inline constexpr Tag kOversizeTag = MakeTag("XXXX");

// Record flags: the game does not load a record marked deleted; a compressed record's data is a u32
// decompressed size followed by a zlib stream.
inline constexpr std::uint32_t kDeletedRecordFlag = 0x00000020;
inline constexpr std::uint32_t kCompressedRecordFlag = 0x00040000;
// File header flags.
inline constexpr std::uint32_t kMasterFileFlag = 0x00000001;
inline constexpr std::uint32_t kLocalizedFileFlag = 0x00000080;

// Record header: type, data size (the bytes after the header), flags, form ID, version-control
// info (u32), form version (u16), unknown (u16).
struct RecordHeader {
  Tag type = 0;
  std::uint32_t dataSize = 0;
  std::uint32_t flags = 0;
  std::uint32_t formId = 0;
};

// Group header: "GRUP", size (including the header), label (for a top-level group the record
// type it holds), group type (0 at top level), stamp and unknown fields.
struct GroupHeader {
  std::uint32_t size = 0;
  Tag label = 0;
  std::int32_t groupType = 0;
};

inline constexpr std::int32_t kTopLevelGroupType = 0;

// Both read 24 bytes at `at`; the caller has checked that they exist.
inline RecordHeader LoadRecordHeader(Bytes bytes, std::size_t at) {
  return {LoadU32(bytes, at), LoadU32(bytes, at + 4), LoadU32(bytes, at + 8), LoadU32(bytes, at + 12)};
}
inline GroupHeader LoadGroupHeader(Bytes bytes, std::size_t at) {
  return {LoadU32(bytes, at + 4), LoadU32(bytes, at + 8), static_cast<std::int32_t>(LoadU32(bytes, at + 12))};
}

}  // namespace rmf::mod_files
