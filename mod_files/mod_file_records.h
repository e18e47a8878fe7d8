// The records the plugin's work depends on, as plain structs. Text is kept as the stored
// Windows-1252 bytes (without the terminator). Form IDs are as stored in the file (top byte: an
// index into the file's masters, then the file itself) until the load order maps them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/model_slot.h"
#include "mod_files/byte_span.h"
#include "mod_files/mod_file_format.h"

namespace rmf::mod_files {

inline constexpr Tag kKeywordTag = MakeTag("KYWD");
inline constexpr Tag kRaceTag = MakeTag("RACE");
inline constexpr Tag kFormListTag = MakeTag("FLST");
inline constexpr Tag kArmorTag = MakeTag("ARMO");
inline constexpr Tag kArmorAddonTag = MakeTag("ARMA");

struct RecordIdentity {
  std::uint32_t formId = 0;
  std::uint32_t recordFlags = 0;  // from the record header (0x20 deleted, 0x40000 compressed, ...)
  std::uint64_t fileOffset = 0;   // of the record header, for messages
  std::string editorId;           // EDID

  bool operator==(const RecordIdentity&) const = default;
};

// The game does not load a record marked deleted.
inline bool IsDeleted(const RecordIdentity& id) { return (id.recordFlags & kDeletedRecordFlag) != 0; }

struct KeywordRecord {
  RecordIdentity id;

  bool operator==(const KeywordRecord&) const = default;
};

inline constexpr std::uint32_t kPlayableRaceFlag = 0x1;

struct RaceRecord {
  RecordIdentity id;
  std::uint32_t flags = 0;              // DATA, byte 32; 0 when the record has no DATA
  std::vector<std::uint32_t> keywords;  // KSIZ / KWDA

  bool operator==(const RaceRecord&) const = default;
};

struct FormListRecord {
  RecordIdentity id;
  std::vector<std::uint32_t> entries;  // LNAM, in list order

  bool operator==(const FormListRecord&) const = default;
};

struct ArmorRecord {
  RecordIdentity id;
  std::vector<std::uint32_t> addons;  // MODL, in order

  bool operator==(const ArmorRecord&) const = default;
};

// The addon's four model paths by index, in the order the game keeps them (SlotOfModel gives each
// one's pair and sex).
enum AddonModel : std::size_t { kMaleThirdPerson, kFemaleThirdPerson, kMaleFirstPerson, kFemaleFirstPerson };

// Weight-slider flag bit: the model comes as a _0/_1 pair.
inline constexpr std::uint8_t kWeightSliderEnabled = 0x02;

struct ArmorAddonRecord {
  RecordIdentity id;
  std::uint32_t primaryRace = 0;               // RNAM; 0 when absent
  std::vector<std::uint32_t> additionalRaces;  // MODL, in order
  std::array<std::string, 4> models;           // MOD2, MOD3, MOD4, MOD5 by AddonModel; empty when absent
  std::array<std::uint8_t, 2> priorities{};    // DNAM bytes 0 and 1, by Sex
  std::array<std::uint8_t, 2> pairedModel{};   // DNAM bytes 2 and 3 (weight-slider flags), by Sex

  bool operator==(const ArmorAddonRecord&) const = default;
};

// One file's records of each kind, in file order.
struct ModFileRecords {
  std::vector<KeywordRecord> keywords;
  std::vector<RaceRecord> races;
  std::vector<FormListRecord> formLists;
  std::vector<ArmorRecord> armors;
  std::vector<ArmorAddonRecord> armorAddons;

  bool operator==(const ModFileRecords&) const = default;
};

}  // namespace rmf::mod_files
