/*
 * Turns the split subrecords of one record into a typed record and appends it to its list in
 * ModFileRecords. ParseNeededRecord picks the list and a field handler by record type; Parse fills
 * in the identity and editor ID itself and passes the other subrecords to the handler in file
 * order. A handler skips tags it does not know and returns an error for a size that does not fit,
 * which ends the record before it reaches the list. The one handler with state is made anew for
 * each race, so nothing carries over between records.
 */
#include "mod_files/record_parsers.h"

#include <utility>

#include "mod_files/mod_file_header.h"

namespace rmf::mod_files {
namespace {

constexpr Tag kEditorIdTag = MakeTag("EDID");
constexpr Tag kModelTag = MakeTag("MODL");
constexpr Tag kRaceRefTag = MakeTag("RNAM");
constexpr Tag kListEntryTag = MakeTag("LNAM");
constexpr Tag kKeywordCountTag = MakeTag("KSIZ");
constexpr Tag kKeywordArrayTag = MakeTag("KWDA");
constexpr Tag kDataTag = MakeTag("DATA");
constexpr Tag kAddonDataTag = MakeTag("DNAM");
// The index here is the slot in ArmorAddonRecord::models, so the order of the tags matters.
constexpr Tag kModelPathTags[4] = {MakeTag("MOD2"), MakeTag("MOD3"), MakeTag("MOD4"), MakeTag("MOD5")};

constexpr std::size_t kRaceFlagsOffset = 32;
constexpr std::size_t kAddonDataMinSize = 4;  // priorities and weight-slider flags

using Error = std::optional<SubrecordError>;

Error SizeError(const Subrecord& s, const std::string& expected) {
  return SubrecordError{s.offset,
                        TagText(s.type) + " of " + std::to_string(s.payload.size()) + " bytes, expected " + expected};
}

Error ReadFormId(const Subrecord& s, std::uint32_t& formId) {
  if (s.payload.size() != 4) return SizeError(s, "4 (a form ID)");
  formId = LoadU32(s.payload, 0);
  return std::nullopt;
}

Error AppendFormId(const Subrecord& s, std::vector<std::uint32_t>& formIds) {
  std::uint32_t formId = 0;
  if (Error e = ReadFormId(s, formId)) return e;
  formIds.push_back(formId);
  return std::nullopt;
}

// Reads the subrecords common to all kinds and hands the others to `field`.
template <typename RecordT, typename Field>
Error Parse(const RecordHeader& header, std::uint64_t fileOffset, const std::vector<Subrecord>& subrecords,
            std::vector<RecordT>& list, Field field) {
  // Built locally and moved into the list only after the last subrecord, so an error midway leaves
  // the list as it was.
  RecordT record;
  record.id.formId = header.formId;
  record.id.recordFlags = header.flags;
  record.id.fileOffset = fileOffset;
  for (const Subrecord& s : subrecords) {
    if (s.type == kEditorIdTag) {
      record.id.editorId = TextOf(s.payload);
    } else if (Error e = field(s, record)) {
      return e;
    }
  }
  list.push_back(std::move(record));
  return std::nullopt;
}

Error KeywordField(const Subrecord&, KeywordRecord&) { return std::nullopt; }

// KSIZ gives the count; KWDA must hold exactly that many form IDs (without KSIZ, as many as fit).
struct RaceFields {
  // Set by KSIZ and used by a KWDA that comes after it, so the order of the subrecords counts.
  std::optional<std::uint32_t> keywordCount;
  Error operator()(const Subrecord& s, RaceRecord& race) {
    if (s.type == kKeywordCountTag) {
      if (s.payload.size() != 4) return SizeError(s, "4 (a count)");
      keywordCount = LoadU32(s.payload, 0);
    } else if (s.type == kKeywordArrayTag) {
      // Held in 64 bits so that count * 4 cannot wrap: in 32 bits a count of 0x40000001 would give
      // 4 and match a payload of one keyword.
      const std::uint64_t count = keywordCount.value_or(static_cast<std::uint32_t>(s.payload.size() / 4));
      if (s.payload.size() % 4 != 0 || count * 4 != s.payload.size())
        return SizeError(s, std::to_string(count) + " keywords of 4 bytes");
      // A second KWDA replaces the keywords of the first instead of adding to them.
      race.keywords.clear();
      for (std::size_t at = 0; at < s.payload.size(); at += 4) race.keywords.push_back(LoadU32(s.payload, at));
    } else if (s.type == kDataTag) {
      // The flags take bytes 32 to 35, so 36 is the least that holds them; longer data is accepted
      // and the rest ignored.
      if (s.payload.size() < kRaceFlagsOffset + 4) return SizeError(s, "at least 36");
      race.flags = LoadU32(s.payload, kRaceFlagsOffset);
    }
    return std::nullopt;
  }
};

Error FormListField(const Subrecord& s, FormListRecord& list) {
  return s.type == kListEntryTag ? AppendFormId(s, list.entries) : std::nullopt;
}

Error ArmorField(const Subrecord& s, ArmorRecord& armor) {
  return s.type == kModelTag ? AppendFormId(s, armor.addons) : std::nullopt;
}

// RNAM holds one race, so a later one overwrites it, while each MODL adds another race. MODL is a
// form ID here, not a path; the paths come from the MOD2 to MOD5 tags.
Error ArmorAddonField(const Subrecord& s, ArmorAddonRecord& addon) {
  if (s.type == kRaceRefTag) return ReadFormId(s, addon.primaryRace);
  if (s.type == kModelTag) return AppendFormId(s, addon.additionalRaces);
  if (s.type == kAddonDataTag) {
    if (s.payload.size() < kAddonDataMinSize) return SizeError(s, "at least 4");
    addon.priorities = {s.payload[0], s.payload[1]};
    addon.pairedModel = {s.payload[2], s.payload[3]};
    return std::nullopt;
  }
  // The four tags differ, so at most one slot matches; a slot whose tag never appears keeps its
  // default.
  for (std::size_t slot = 0; slot < 4; ++slot)
    if (s.type == kModelPathTags[slot]) addon.models[slot] = TextOf(s.payload);
  return std::nullopt;
}

}  // namespace

// Must name the same types as the switch in ParseNeededRecord: a type accepted only here would be
// dropped there without an error.
bool IsNeededRecordType(Tag type) {
  return type == kKeywordTag || type == kRaceTag || type == kFormListTag || type == kArmorTag || type == kArmorAddonTag;
}

std::optional<SubrecordError> ParseNeededRecord(const RecordHeader& header, std::uint64_t fileOffset,
                                                const std::vector<Subrecord>& subrecords, ModFileRecords& records) {
  switch (header.type) {
    case kKeywordTag:
      return Parse(header, fileOffset, subrecords, records.keywords, KeywordField);
    case kRaceTag:
      return Parse(header, fileOffset, subrecords, records.races, RaceFields{});
    case kFormListTag:
      return Parse(header, fileOffset, subrecords, records.formLists, FormListField);
    case kArmorTag:
      return Parse(header, fileOffset, subrecords, records.armors, ArmorField);
    case kArmorAddonTag:
      return Parse(header, fileOffset, subrecords, records.armorAddons, ArmorAddonField);
    default:
      return std::nullopt;
  }
}

}  // namespace rmf::mod_files
