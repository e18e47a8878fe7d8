// Why a variant serves the races it serves: the group's races whose keywords stand, through the
// base-race map, for a race the source addon serves (its primary race or one of its additional
// races), decided by the plugin's own rule (setup/served_races.h) over the load order's records,
// with the keyword and the race of the source that each race came through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mod_files/load_order_reader.h"
#include "preview/companion_report.h"
#include "setup/race_group.h"
#include "setup/served_races.h"

namespace rmf::preview {

struct RaceMatch {
  std::uint32_t race = 0;                     // of the group
  std::uint32_t keyword = 0;                  // of that race, a key of the base-race map
  std::uint32_t baseRace = 0;                 // what the keyword stands for
  int additionalIndex = kMatchedPrimaryRace;  // or the position among the source's additional races
};

// The source addon's races as the game holds them: its primary race first (0 when none), then its
// additional races that are races.
std::vector<std::uint32_t> RacesOfAddon(const mod_files::LoadOrderContents& contents,
                                        const mod_files::ArmorAddonRecord& addon);

// The base races a race stands for, one per keyword of it that the map holds, in keyword order.
std::vector<std::uint32_t> BaseRacesOf(const mod_files::RaceRecord& race, const BaseRaceMap& baseRaces);

// One entry per race the plugin appends to a variant of `source` for `group`, in its order.
std::vector<RaceMatch> MatchGroupRaces(const RaceGroup& group, const mod_files::ArmorAddonRecord& source,
                                       const mod_files::LoadOrderContents& contents, const BaseRaceMap& baseRaces);

// "RMF_SmallNord (0x02002F9B): group 'Small' lists it; its keyword ... stands for NordRace (...), the
// source addon's primary race".
std::string DescribeMatch(const RaceMatch& match, const RaceGroup& group, const mod_files::LoadOrderContents& contents);

// Why a variant of `source` for `group` serves no race.
std::string WhyNoRace(const RaceGroup& group, const mod_files::ArmorAddonRecord& source,
                      const mod_files::LoadOrderContents& contents, const BaseRaceMap& baseRaces);

// "EditorId (0x...)" or the form ID alone.
std::string FormName(const mod_files::LoadOrderContents& contents, std::uint32_t formId);

}  // namespace rmf::preview
