// Which armor addons receive variants, and the rule that leaves an addon out. Decided from plain
// values so that the plugin (from the game's forms) and the preview (from mod files) ask the
// same function.
#pragma once

#include <cstdint>

#include "setup/mod_index.h"

namespace rmf {

enum class AddonExclusion {
  kNone,                    // eligible: the addon gets one variant per race group
  kFormNotLoaded,           // its form ID carries the not-loaded mod index
  kNoPrimaryRace,           // it has no primary race (or none the game holds)
  kPrimaryRaceNotPlayable,  // bit 0 of its primary race's flags is clear
};

// Bit 0 of a race's flag word (playable): only addons of such a primary race are varied.
inline constexpr std::uint32_t kVariedRaceFlag = 0x1;

// `primaryRaceFlags` points at the flag word of the addon's primary race, or is null when it has
// none. The first rule that fails is the one returned, in the order above.
constexpr AddonExclusion AddonExclusionOf(std::uint32_t formId, const std::uint32_t* primaryRaceFlags) {
  if (static_cast<std::uint8_t>(formId >> 24) == kModNotLoaded) return AddonExclusion::kFormNotLoaded;
  if (primaryRaceFlags == nullptr) return AddonExclusion::kNoPrimaryRace;
  if ((*primaryRaceFlags & kVariedRaceFlag) == 0) return AddonExclusion::kPrimaryRaceNotPlayable;
  return AddonExclusion::kNone;
}

}  // namespace rmf
