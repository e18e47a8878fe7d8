/*
 * Answers, for each race the directive blocks name, which armors have a variant that carries it
 * and why the others have none. DescribeRaces drives the helpers: NamedRaces collects the races,
 * GroupsListing finds the groups that hold them now, WhyNeverServed looks for a reason that covers
 * every armor, and WhyNotServed is asked armor by armor when there is none. The groups come from
 * the shared offline::RaceGroups(), not from the directives passed in, so a race can be named in a
 * block and still be in no group.
 */
#include "preview/race_report.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "preview/armor_outcome_report.h"
#include "preview/group_races.h"
#include "preview/race_matches.h"
#include "preview/report_values.h"
#include "setup/offline_state.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

struct NamedRace {
  std::uint32_t formId = 0;
  std::vector<NamedIn> namedIn;  // each block that lists it
};

// The races the blocks name, in the order they first appear.
std::vector<NamedRace> NamedRaces(const DirectivesSection& directives) {
  std::vector<NamedRace> races;
  for (const DirectiveMod& mod : directives.mods) {
    for (const DirectiveBlock& block : mod.blocks) {
      for (const FormRef& race : block.definition.races) {
        // A linear search over a vector keeps the order of first mention, which a map by form ID
        // would lose.
        auto it = std::find_if(races.begin(), races.end(), [&](const NamedRace& r) { return r.formId == race.formId; });
        if (it == races.end()) it = races.insert(races.end(), NamedRace{race.formId, {}});
        it->namedIn.push_back(NamedIn{mod.file, block.definition.group});
      }
    }
  }
  return races;
}

std::vector<const RaceGroup*> GroupsListing(std::uint32_t race) {
  // The pointers refer to the groups of offline::RaceGroups() themselves, so they must not be kept
  // across a change of it.
  std::vector<const RaceGroup*> groups;
  for (const auto& [name, group] : offline::RaceGroups()) {
    if (IsDefaultGroup(group)) continue;
    for (const host::RaceForm* pointer : group.races) {
      if (RaceOf(pointer).id.formId == race) {
        groups.push_back(&group);
        // A group that lists the race twice is still reported once.
        break;
      }
    }
  }
  return groups;
}

// Why no armor can have a variant for this race, whatever the armor; empty when that depends on it.
std::string WhyNeverServed(const std::vector<const RaceGroup*>& groups, const std::vector<std::uint32_t>& bases,
                           bool setupRuns, const BaseRaceMap& baseRaces) {
  if (!setupRuns) return "the setup does not run: a required companion is missing or cannot load";
  if (groups.empty())
    return "no group lists it any more: each block that named it was replaced by a later block of the same group "
           "name";
  // An empty map also leaves bases empty, so this has to come before the next check; otherwise the
  // user would be told to add a keyword that could not help.
  if (baseRaces.empty()) return "the base-race map is empty (see the companions): no race can be matched";
  if (bases.empty())
    return "none of its keywords is in the base-race map, so no variant takes it; give it a keyword of the keyword "
           "companion that stands for a base race";
  return "";
}

// Why no variant of this armor serves the race, for an armor the game holds.
std::string WhyNotServed(const mod_files::LoadOrderContents& contents, const DumpArmor& armor, std::size_t groupCount,
                         const std::vector<std::uint32_t>& bases) {
  std::size_t eligible = 0;
  bool servesBase = false;
  for (const std::uint32_t addonId : armor.addons) {
    const auto addon = contents.armorAddons.find(addonId);
    // Only addons that the load order defines and that have no exclusion count as eligible, since
    // the number of variants expected below is based on them.
    if (addon == contents.armorAddons.end() || ExclusionOf(contents, addon->second) != AddonExclusion::kNone) continue;
    ++eligible;
    for (const std::uint32_t race : RacesOfAddon(contents, addon->second))
      if (race != 0 && std::find(bases.begin(), bases.end(), race) != bases.end()) servesBase = true;
  }
  // An armor without addons has no eligible one either, so this more exact reason is tested first.
  if (armor.addons.empty()) return "the armor has no addon";
  if (eligible == 0) return "no addon of the armor is eligible (see the armor)";
  // One variant is expected per eligible addon and group: 2 addons and 3 groups make 6, and with 5
  // the missing one may be the one that would have carried the race. That is why this comes before
  // any statement about base races.
  if (armor.variants.size() < eligible * groupCount)
    return "the game could not make or hold all of the armor's variants (a failure in the game)";
  if (servesBase) return "the variants do not carry it although an addon serves its base race (see the armor)";
  std::string names;
  for (const std::uint32_t base : bases) names += (names.empty() ? "" : ", ") + FormName(contents, base);
  return "no eligible addon of the armor serves a base race it stands for (" + names + ")";
}

}  // namespace

std::vector<RaceAnswer> DescribeRaces(const mod_files::LoadOrderContents& contents, const GameDump& dump,
                                      const DirectivesSection& directives,
                                      const std::vector<ArmorVariants>& variantArmors, const BaseRaceMap& baseRaces,
                                      bool setupRuns) {
  std::size_t groupCount = 0;
  // Default groups are left out here as in GroupsListing; counting them would raise the number of
  // variants WhyNotServed expects.
  for (const auto& [name, group] : offline::RaceGroups()) groupCount += IsDefaultGroup(group) ? 0 : 1;
  // Per armor, its variants with their races.
  std::map<std::uint32_t, const ArmorVariants*> variantsOf;
  // Points into variantArmors, which stays unchanged during the call. An armor without an entry
  // here is treated as having no serving variant.
  for (const ArmorVariants& armor : variantArmors) variantsOf[armor.armor.formId] = &armor;

  std::vector<RaceAnswer> races;
  for (NamedRace& named : NamedRaces(directives)) {
    const auto record = contents.races.find(named.formId);
    // A race the load order does not define gets no base races and is then handled like one whose
    // keywords are not in the map.
    const std::vector<std::uint32_t> bases =
        record == contents.races.end() ? std::vector<std::uint32_t>() : BaseRacesOf(record->second, baseRaces);
    const std::vector<const RaceGroup*> groups = GroupsListing(named.formId);
    RaceAnswer& race = races.emplace_back();
    race.race = FormOf(contents, named.formId);
    // The list can be moved out because only the form ID of named is used from here on.
    race.namedIn = std::move(named.namedIn);
    for (const RaceGroup* group : groups) race.groups.push_back(GameText(group->name));
    for (const std::uint32_t base : bases) race.standsFor.push_back(FormOf(contents, base));
    const std::string never = WhyNeverServed(groups, bases, setupRuns, baseRaces);
    if (!never.empty()) race.why = never;

    std::map<std::string, std::size_t> reasonIndex;  // into race.notServed, by reason
    // The variants found decide first: an armor with one that carries the race is listed as served
    // even if never holds a reason.
    for (const auto& [armorId, armor] : dump) {
      std::vector<ServingVariant> variants;
      const auto described = variantsOf.find(armorId);
      if (described != variantsOf.end()) {
        for (const VariantAnswer& variant : described->second->variants) {
          for (const FormRef& variantRace : variant.races) {
            if (variantRace.formId != named.formId) continue;
            variants.push_back(
                ServingVariant{variant.addon, variant.paired ? std::optional(variant.paired->group) : std::nullopt});
            break;
          }
        }
      }
      if (!variants.empty()) {
        race.served.push_back(ServedArmor{FormOf(contents, armorId), std::move(variants)});
        continue;
      }
      std::string why = !never.empty() ? never : WhyNotServed(contents, armor, groupCount, bases);
      // The index stored is the one the new entry is about to get: the first reason gets 0, the
      // next different one 1, and a repeated reason finds its old index. Indexes stay valid when
      // notServed grows, unlike pointers. The key is a copy of why, so why can still be moved on
      // the next line.
      const auto [it, added] = reasonIndex.try_emplace(why, race.notServed.size());
      if (added) race.notServed.push_back(NotServed{std::move(why), {}});
      race.notServed[it->second].armors.push_back(FormOf(contents, armorId));
    }
  }
  return races;
}

}  // namespace rmf::preview
