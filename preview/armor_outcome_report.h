// Every armor of the load order with what the plugin made of it: its variants, or the reason it
// got none; and every addon it names, eligible or the rule that excluded it, decided by the
// plugin's own eligibility function.
#pragma once

#include <cstddef>

#include "mod_files/load_order_reader.h"
#include "preview/game_dump.h"
#include "preview/report.h"
#include "setup/addon_eligibility.h"

namespace rmf::preview {

// The plugin's decision for an addon as the game holds it after loading these records: a primary
// race the game does not hold as a race (absent, deleted, another kind) is no primary race.
AddonExclusion ExclusionOf(const mod_files::LoadOrderContents& contents, const mod_files::ArmorAddonRecord& addon);

// `groups` counts the race groups the plugin varies for (not the default group); `setupRuns` says
// whether the required companions are there.
OutcomesSection DescribeArmorOutcomes(const mod_files::LoadOrderContents& contents, const GameDump& dump,
                                      std::size_t groups, bool setupRuns);

}  // namespace rmf::preview
