#include "preview/added_report.h"

namespace rmf::preview {
namespace {

// A race or addon slot of a host array is one 32-bit pointer (the bytes of the blocks the arrays
// grow into are the game heap's, which the simulated game counts by blocks only).
constexpr std::size_t kSlotBytes = 4;

}  // namespace

AddedSection DescribeAdded(const GameDump& dump, const GameMemory& memory, bool setupRuns) {
  std::size_t variants = 0, texts = 0, textBytes = 0, raceSlots = 0;
  for (const auto& [formId, armor] : dump) {
    for (const DumpVariant& variant : armor.variants) {
      ++variants;
      raceSlots += variant.additionalRaces.size();
      for (const std::string& model : variant.models) {
        ++texts;
        textBytes += model.size() + 1;
      }
    }
  }
  AddedSection section;
  section.amounts = {
      {"variant forms (armor addons)", variants, variants * memory.addonFormBytes,
       "the simulated game's armor addon object, " + std::to_string(memory.addonFormBytes) +
           " bytes: an estimate (the game's layout in host/host.h places the addon's fields up to +0xC3; the game's "
           "own size is given nowhere here)"},
      {"model path texts (four per variant)", texts, textBytes,
       "each text's length and its terminating zero, as the simulated game copies it: an estimate (the game keeps a "
       "pooled copy of a path, ../shared/platform-facts.md, unchecked; its own cost per text is not known)"},
      {"additional-race slots of the variants", raceSlots, raceSlots * kSlotBytes,
       "4 bytes a slot: a race form pointer in a 32-bit host array (the game's layout, host/host.h)"},
      {"addon slots appended to the armors", variants, variants * kSlotBytes,
       "4 bytes a slot: an addon form pointer in a 32-bit host array (the game's layout, host/host.h)"},
  };
  for (const AddedAmount& amount : section.amounts) section.totalBytes += amount.bytes;
  // The simulated game's own counts are of the run, which also made whatever a file the game
  // cannot load led the plugin to make: shown only when the setup runs.
  if (setupRuns) {
    section.counted.push_back("the game heap: " + std::to_string(memory.heapAllocations) +
                              " allocation(s) by the plugin, " + std::to_string(memory.heapLiveBlocks) +
                              " block(s) still held (the arrays it grew)");
  }
  return section;
}

}  // namespace rmf::preview
