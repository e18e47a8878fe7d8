// Directive text: the linear block cutter agrees with step-by-step cutting, and whatever the text,
// every group is usable: fallbacks point into the table, folders are set and stay below the mesh
// folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/asset_path.h"
#include "setup/directive_parser.h"
#include "testsupport/reference_models.h"

namespace {

bool PointsIntoTable(const rmf::RaceGroup* group, const rmf::RaceGroupMap& groups) {
  for (const auto& [name, entry] : groups)
    if (&entry == group) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> blocks;
  rmf::ForEachDirectiveBlock(text, [&](std::string_view inner) { blocks.emplace_back(inner); });
  if (blocks != rmf::testsupport::CutBlocksLiterally(std::string(text))) std::abort();

  // Even form ids are races; the pointers only need to be distinct and are never dereferenced.
  static char raceStorage[2];
  const rmf::RaceLookup lookup = [](std::uint32_t formId) -> rmf::host::RaceForm* {
    return formId % 2 == 0 ? reinterpret_cast<rmf::host::RaceForm*>(&raceStorage[formId % 4 / 2]) : nullptr;
  };
  rmf::RaceGroupMap groups;
  // Twice, as two mods would: redefinitions and cycles through fallbacks come from the second pass.
  rmf::ParseDirectiveText(text, 0x01, lookup, groups);
  rmf::ParseDirectiveText(text, 0xFE, lookup, groups);
  for (const auto& [name, group] : groups) {
    if (name != group.name) std::abort();
    if (rmf::IsDefaultGroup(group)) continue;
    if (!PointsIntoTable(group.maleFallback, groups) || !PointsIntoTable(group.femaleFallback, groups)) std::abort();
    for (const std::string* folder : {&group.maleFolder, &group.femaleFolder})
      if (folder->empty() || rmf::EscapesBaseFolder(*folder)) std::abort();
  }
  return 0;
}
