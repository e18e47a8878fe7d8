/*
 * Works out which races of a group a variant of a source addon serves, and words the outcome. The
 * group's races are turned into the base races their keywords map to and the addon into a list of
 * its own races; CollectServedRaces pairs the two, and MatchGroupRaces translates the positions it
 * returns back into form IDs. DescribeMatch words one such match, while WhyNoRace lays out both
 * sides when nothing matched.
 */
#include "preview/race_matches.h"

#include <algorithm>

#include "preview/group_races.h"
#include "preview/report_values.h"

namespace rmf::preview {

std::string FormName(const mod_files::LoadOrderContents& contents, std::uint32_t formId) {
  const FormRef form = FormOf(contents, formId);
  const std::string id = FormIdValue(formId);
  return form.editorId ? *form.editorId + " (" + id + ")" : id;
}

std::vector<std::uint32_t> RacesOfAddon(const mod_files::LoadOrderContents& contents,
                                        const mod_files::ArmorAddonRecord& addon) {
  // Slot 0 is filled even when the primary race is no race of the load order, so the list is never
  // empty and MatchGroupRaces can read served[0] unchecked. Code that looks for real races has to
  // skip the 0. An unknown primary race with additional races {B, C}, of which only C is a race,
  // gives {0, C}.
  std::vector<std::uint32_t> races{contents.races.count(addon.primaryRace) != 0 ? addon.primaryRace : 0};
  for (const std::uint32_t race : addon.additionalRaces)
    if (contents.races.count(race) != 0) races.push_back(race);
  return races;
}

namespace {

std::uint32_t FormIdOfKey(FormKey key) { return static_cast<std::uint32_t>(key); }

RaceStandsFor StandsForOf(const mod_files::RaceRecord& race, const BaseRaceMap& baseRaces) {
  const std::vector<FormKey> keywords(race.keywords.begin(), race.keywords.end());
  RaceStandsFor standsFor;
  MapKeywordsToBaseRaces(keywords, baseRaces, standsFor);
  return standsFor;
}

}  // namespace

std::vector<std::uint32_t> BaseRacesOf(const mod_files::RaceRecord& race, const BaseRaceMap& baseRaces) {
  std::vector<std::uint32_t> found;
  // The loop binds to a member of the returned struct, which keeps that temporary alive until the
  // loop ends.
  for (const FormKey baseRace : StandsForOf(race, baseRaces).baseRaces) found.push_back(FormIdOfKey(baseRace));
  return found;
}

std::vector<RaceMatch> MatchGroupRaces(const RaceGroup& group, const mod_files::ArmorAddonRecord& source,
                                       const mod_files::LoadOrderContents& contents, const BaseRaceMap& baseRaces) {
  // The group's races as the plugin walks them (it passes over an empty entry).
  std::vector<const mod_files::RaceRecord*> races;
  // Filled in step with races, so that match.groupRace selects the same race in both; a null entry
  // has to be skipped in both or the indexes drift apart.
  std::vector<RaceStandsFor> standFor;
  for (const host::RaceForm* pointer : group.races) {
    if (pointer == nullptr) continue;
    races.push_back(&RaceOf(pointer));
    standFor.push_back(StandsForOf(*races.back(), baseRaces));
  }
  const std::vector<std::uint32_t> served = RacesOfAddon(contents, source);
  // Position 0 here is served[1], and additionalIndex counts the races RacesOfAddon kept, not the
  // entries of the record.
  const std::vector<FormKey> additional(served.begin() + 1, served.end());
  std::vector<ServedRace> matched;
  CollectServedRaces(standFor, served[0], additional, matched);
  std::vector<RaceMatch> matches;
  for (const ServedRace& match : matched) {
    // match.keyword indexes keywords and baseRaces alike: entry i of the one stands for entry i of
    // the other.
    const RaceStandsFor& race = standFor[match.groupRace];
    matches.push_back({races[match.groupRace]->id.formId, FormIdOfKey(race.keywords[match.keyword]),
                       FormIdOfKey(race.baseRaces[match.keyword]), match.additionalIndex});
  }
  return matches;
}

std::string DescribeMatch(const RaceMatch& match, const RaceGroup& group,
                          const mod_files::LoadOrderContents& contents) {
  // Positions are shown counted from one, so additionalIndex 0 reads "additional race #1".
  return FormName(contents, match.race) + ": group '" + GameText(group.name) + "' lists it; its keyword " +
         FormName(contents, match.keyword) + " stands for " + FormName(contents, match.baseRace) + ", " +
         (match.additionalIndex == kMatchedPrimaryRace
              ? std::string("the source addon's primary race")
              : "additional race #" + std::to_string(match.additionalIndex + 1) + " of the source addon");
}

std::string WhyNoRace(const RaceGroup& group, const mod_files::ArmorAddonRecord& source,
                      const mod_files::LoadOrderContents& contents, const BaseRaceMap& baseRaces) {
  if (group.races.empty()) return "group '" + GameText(group.name) + "' lists no race";
  if (baseRaces.empty()) return "the base-race map is empty: no race can be matched";
  std::string standsFor;
  for (const host::RaceForm* pointer : group.races) {
    const mod_files::RaceRecord& race = RaceOf(pointer);
    const std::vector<std::uint32_t> bases = BaseRacesOf(race, baseRaces);
    // Races are parted by "; " and the base races of one race by ", ", as in "A stands for X, Y; B
    // stands for Z".
    standsFor += (standsFor.empty() ? "" : "; ") + FormName(contents, race.id.formId) + " stands for ";
    if (bases.empty()) standsFor += "no base race (none of its keywords is in the base-race map)";
    for (std::size_t i = 0; i < bases.size(); ++i) standsFor += (i == 0 ? "" : ", ") + FormName(contents, bases[i]);
  }
  std::string serves;
  for (const std::uint32_t race : RacesOfAddon(contents, source))
    if (race != 0) serves += (serves.empty() ? "" : ", ") + FormName(contents, race);
  return "no race of group '" + GameText(group.name) + "' stands for a race the source addon serves (" +
         (serves.empty() ? std::string("none") : serves) + "): " + standsFor;
}

}  // namespace rmf::preview
