#include "preview/race_report.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mod_files/form_ids.h"
#include "preview/armor_outcome_report.h"
#include "preview/game_dump.h"
#include "preview/group_races.h"
#include "preview/race_matches.h"
#include "setup/offline_state.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

struct NamedRace {
  std::uint32_t formId = 0;
  Json namedIn = Json::array();  // {"file", "group"} of each block that lists it
};

// The races the blocks name, in the order they first appear.
std::vector<NamedRace> NamedRaces(const Json& directives) {
  std::vector<NamedRace> races;
  for (const Json& mod : directives.at("mods")) {
    for (const Json& block : mod.at("blocks")) {
      for (const Json& race : block.at("races")) {
        const std::uint32_t formId = FormIdOfName(race.at("formId").get<std::string>());
        auto it = std::find_if(races.begin(), races.end(), [&](const NamedRace& r) { return r.formId == formId; });
        if (it == races.end()) it = races.insert(races.end(), NamedRace{formId});
        it->namedIn.push_back(Json{{"file", mod.at("file")}, {"group", block.at("group")}});
      }
    }
  }
  return races;
}

std::vector<const RaceGroup*> GroupsListing(std::uint32_t race) {
  std::vector<const RaceGroup*> groups;
  for (const auto& [name, group] : offline::RaceGroups()) {
    if (IsDefaultGroup(group)) continue;
    for (const host::RaceForm* pointer : group.races) {
      if (RaceOf(pointer).id.formId == race) {
        groups.push_back(&group);
        break;
      }
    }
  }
  return groups;
}

// Why no armor can have a variant for this race, whatever the armor; empty when that depends on it.
std::string WhyNeverServed(const std::vector<const RaceGroup*>& groups, const std::vector<std::uint32_t>& bases,
                           bool setupRuns, const BaseRaceMap& baseRaces) {
  if (!setupRuns) return "the setup does not run: a required companion is missing";
  if (groups.empty())
    return "no group lists it any more: each block that named it was replaced by a later block of the same group "
           "name";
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
    if (addon == contents.armorAddons.end() || ExclusionOf(contents, addon->second) != AddonExclusion::kNone) continue;
    ++eligible;
    for (const std::uint32_t race : RacesOfAddon(contents, addon->second))
      if (race != 0 && std::find(bases.begin(), bases.end(), race) != bases.end()) servesBase = true;
  }
  if (armor.addons.empty()) return "the armor has no addon";
  if (eligible == 0) return "no addon of the armor is eligible (see the armor)";
  if (armor.variants.size() < eligible * groupCount)
    return "the game could not make or hold all of the armor's variants (a failure in the game)";
  if (servesBase) return "the variants do not carry it although an addon serves its base race (see the armor)";
  std::string names;
  for (const std::uint32_t base : bases) names += (names.empty() ? "" : ", ") + FormName(contents, base);
  return "no eligible addon of the armor serves a base race it stands for (" + names + ")";
}

Json ArmorLink(const mod_files::LoadOrderContents& contents, std::uint32_t formId) {
  Json armor = FormValue(contents, formId);
  armor["anchor"] = "armor-" + mod_files::FormIdText(formId);
  return armor;
}

}  // namespace

Json DescribeRaces(const mod_files::LoadOrderContents& contents, const Json& dump, const Json& directives,
                   const Json& variantArmors, const BaseRaceMap& baseRaces, bool setupRuns) {
  const std::map<std::uint32_t, DumpArmor> game = ArmorsOfDump(dump);
  std::size_t groupCount = 0;
  for (const auto& [name, group] : offline::RaceGroups()) groupCount += IsDefaultGroup(group) ? 0 : 1;
  // Per armor, its variants with their races.
  std::map<std::uint32_t, const Json*> variantsOf;
  for (const Json& armor : variantArmors) variantsOf[FormIdOfName(armor.at("formId").get<std::string>())] = &armor;

  Json races = Json::array();
  for (const NamedRace& named : NamedRaces(directives)) {
    const auto record = contents.races.find(named.formId);
    const std::vector<std::uint32_t> bases =
        record == contents.races.end() ? std::vector<std::uint32_t>() : BaseRacesOf(record->second, baseRaces);
    const std::vector<const RaceGroup*> groups = GroupsListing(named.formId);
    Json race = FormValue(contents, named.formId);
    race["anchor"] = "race-" + mod_files::FormIdText(named.formId);
    race["namedIn"] = named.namedIn;
    Json groupNames = Json::array();
    for (const RaceGroup* group : groups) groupNames.push_back(GameText(group->name));
    race["groups"] = std::move(groupNames);
    Json standsFor = Json::array();
    for (const std::uint32_t base : bases) standsFor.push_back(FormValue(contents, base));
    race["standsFor"] = std::move(standsFor);
    const std::string never = WhyNeverServed(groups, bases, setupRuns, baseRaces);
    if (!never.empty()) race["why"] = never;

    Json served = Json::array();
    std::map<std::string, Json> notServed;  // by reason
    std::vector<std::string> reasonOrder;
    const std::string raceId = FormIdValue(named.formId);
    for (const auto& [armorId, armor] : game) {
      Json variants = Json::array();
      const auto described = variantsOf.find(armorId);
      if (described != variantsOf.end()) {
        for (const Json& variant : described->second->at("variants")) {
          for (const Json& variantRace : variant.at("races")) {
            if (variantRace.at("formId").get<std::string>() != raceId) continue;
            variants.push_back(Json{{"addon", variant.at("addon")}, {"group", variant.value("group", Json())}});
            break;
          }
        }
      }
      if (!variants.empty()) {
        Json entry = ArmorLink(contents, armorId);
        entry["variants"] = std::move(variants);
        served.push_back(std::move(entry));
        continue;
      }
      const std::string why = !never.empty() ? never : WhyNotServed(contents, armor, groupCount, bases);
      auto [it, added] = notServed.try_emplace(why, Json::array());
      if (added) reasonOrder.push_back(why);
      it->second.push_back(ArmorLink(contents, armorId));
    }
    Json byReason = Json::array();
    for (const std::string& why : reasonOrder) {
      Json reason{{"why", why}};
      reason["armors"] = std::move(notServed.at(why));  // moved, never copied: it may be long
      byReason.push_back(std::move(reason));
    }
    race["served"] = std::move(served);
    race["notServed"] = std::move(byReason);
    races.push_back(std::move(race));
  }
  return races;
}

}  // namespace rmf::preview
