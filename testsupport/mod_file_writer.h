// Builds mod files (.esm/.esp) in memory, so tests, fuzz seeds and benchmarks can lay out files
// of known content without shipping binary fixtures. Pieces are byte vectors joined with Join:
// subrecords into records, records into groups, groups after the file header.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/byte_patch.h"

namespace rmf::testsupport {

using ModFileBytes = std::vector<std::uint8_t>;

ModFileBytes Join(std::initializer_list<ModFileBytes> parts);
void Append(ModFileBytes& to, const ModFileBytes& part);

// Payloads.
ModFileBytes U32Payload(std::uint32_t value);
ModFileBytes TextPayload(std::string_view text);  // the bytes as given, then a zero
ModFileBytes Payload(std::initializer_list<std::uint8_t> bytes);

// Subrecord: type, u16 size, payload. A payload longer than 65535 bytes is preceded by an XXXX
// subrecord holding its size, and its own size field is written as 0.
ModFileBytes Subrecord(std::string_view type, const ModFileBytes& payload);

// Record: 24-byte header (type, data size, flags, form ID, zero version fields), then the data.
ModFileBytes Record(std::string_view type, std::uint32_t formId, const ModFileBytes& subrecords,
                    std::uint32_t flags = 0);
// The same with flag 0x00040000 and the data stored as its u32 size and a zlib stream.
ModFileBytes CompressedRecord(std::string_view type, std::uint32_t formId, const ModFileBytes& subrecords,
                              std::uint32_t flags = 0);

// Top-level group holding records of type `label`.
ModFileBytes Group(std::string_view label, const ModFileBytes& contents);
// Any group: a raw label (a form ID, a block number) and a group type.
ModFileBytes Group(std::uint32_t label, std::int32_t groupType, const ModFileBytes& contents);

struct HeaderFields {
  std::uint32_t flags = 0;  // 0x1 master, 0x80 localized
  std::uint32_t recordCount = 0;
  std::string author;
  std::string description;  // bytes as given (Windows-1252)
  std::vector<std::string> masters;
};
// TES4: HEDR (version 1.7), CNAM, SNAM when not empty, MAST and DATA per master.
ModFileBytes HeaderRecord(const HeaderFields& fields);

// Records of the types the preview reads, with the subrecords it reads (and a few it skips).
ModFileBytes KeywordRecord(std::uint32_t formId, std::string_view editorId);
ModFileBytes RaceRecord(std::uint32_t formId, std::string_view editorId, std::uint32_t flags,
                        const std::vector<std::uint32_t>& keywords);
ModFileBytes FormListRecord(std::uint32_t formId, std::string_view editorId, const std::vector<std::uint32_t>& entries);
ModFileBytes ArmorRecord(std::uint32_t formId, std::string_view editorId, const std::vector<std::uint32_t>& addons);

struct AddonFields {
  std::uint32_t formId = 0;
  std::string editorId;
  std::uint32_t primaryRace = 0;  // no RNAM when 0
  std::vector<std::uint32_t> additionalRaces;
  std::array<std::string, 4> models;   // MOD2..MOD5; an empty one is not written
  std::array<std::uint8_t, 4> dnam{};  // priorities, then weight-slider flags
};
ModFileBytes ArmorAddonSubrecords(const AddonFields& fields);
ModFileBytes ArmorAddonRecord(const AddonFields& fields);

}  // namespace rmf::testsupport
