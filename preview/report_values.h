// Small helpers the preview's report parts share: form IDs and game texts as report values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mod_files/load_order_reader.h"
#include "preview/report.h"

namespace rmf::preview {

// "0x0200ABCD".
std::string FormIdValue(std::uint32_t formId);
// The ids of a race's and an armor's section of the page, which links name: "race-0200ABCD".
std::string RaceAnchor(std::uint32_t formId);
std::string ArmorAnchor(std::uint32_t formId);
// Game text (Windows-1252 bytes) as UTF-8, for every output; control characters other than line
// breaks and tabs shown as "\xNN".
std::string GameText(const std::string& bytes);
// The form with its editor ID, which is none when the load order defines no form of that ID among
// the kinds the preview reads.
FormRef FormOf(const mod_files::LoadOrderContents& contents, std::uint32_t formId);
// The totals' counts in their order, each with its JSON key and its label for people (the setup's
// time apart, which is no count).
struct NamedCount {
  const char* key;
  const char* label;
  std::size_t count;
};
std::array<NamedCount, 7> CountsOf(const Totals& totals);
// "a keyword", "an armor", ... for a form ID the load order defines, else empty.
std::string KindOf(const mod_files::LoadOrderContents& contents, std::uint32_t formId);

}  // namespace rmf::preview
