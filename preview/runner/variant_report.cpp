/*
 * Matches the addons found in a dump of the simulated game back to the group and source addon they
 * were made from, and describes them as JSON. DescribeVariants splits an armor's addon names into
 * created and eligible ones, then relies on position alone to pair a variant with a group and a
 * source. For a paired variant, DescribeModel resolves the four model paths again and sets the
 * result against the path in the dump. One Totals object is passed through these calls and becomes
 * the summary at the end.
 */
#include "preview/runner/variant_report.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "setup/model_path.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

// Indexed by the same k as the models arrays of the record and the dump, so the order is fixed: an
// even k is male, an odd k is female, and the first two are 3rd person.
const char* const kModelNames[] = {"male 3rd person", "female 3rd person", "male 1st person", "female 1st person"};
constexpr std::string_view kCreatedAddon = "new addon";

// The dump names game forms by form ID ("0x00000A01"); anything else (a form the game did not make
// from a file) gives 0, which names no record.
std::uint32_t FormIdOfName(const std::string& name) {
  // Base 16 accepts the "0x" prefix, so "0x00000A01" gives 2561. The whole name must be used up:
  // "new addon" stops at its first letter and gives 0.
  char* end = nullptr;
  const unsigned long value = std::strtoul(name.c_str(), &end, 16);
  return !name.empty() && end != nullptr && *end == '\0' ? static_cast<std::uint32_t>(value) : 0;
}

// Within a paired variant, a model adds one to exactly one of the three from counters, so together
// they grow by four per variant. The disagreeing counter is independent of them.
struct Totals {
  std::size_t armors = 0, variants = 0, fromGroupFolder = 0, fromFallbackFolder = 0, fromSource = 0, disagreeing = 0;
};

// The plugin varies an addon whose primary race is loaded and has the playable bit.
bool Eligible(const LoadOrderContents& contents, std::uint32_t addonId) {
  const auto addon = contents.armorAddons.find(addonId);
  if (addon == contents.armorAddons.end()) return false;
  const auto race = contents.races.find(addon->second.primaryRace);
  return race != contents.races.end() && (race->second.flags & kPlayableRaceFlag) != 0;
}

// The "from" text explains the path worked out here, not the one in the dump. When the two differ,
// it belongs to "previewExpected" and not to "path".
Json DescribeModel(const RaceGroup& group, const ArmorAddonRecord& source, std::size_t k, const std::string& made,
                   Totals& totals) {
  // For k = 3 this gives 1, female, which fits "female 1st person". The 1st and 3rd person models
  // of a sex share one weightSliders entry.
  const std::size_t sex = k % 2;
  const ResolvedModelPath resolved =
      ResolveVariantModelPath(group, static_cast<int>(sex), source.models[k], source.weightSliders[sex]);
  std::string from;
  // Groups are told apart by address, so the caller must pass the group object itself: a copy of
  // it would be reported as a fallback group.
  if (resolved.foundIn == &group) {
    from = "group folder";
    ++totals.fromGroupFolder;
  } else if (resolved.foundIn != nullptr) {
    from = "fallback group '" + GameText(resolved.foundIn->name) + "' folder";
    ++totals.fromFallbackFolder;
  } else {
    // With no folder found, the result can still differ from the source path, and that difference
    // alone selects the second wording.
    from = resolved.path == source.models[k] ? "source path" : "source path (paired _1 mesh turned to _0)";
    ++totals.fromSource;
  }
  Json model{{"model", kModelNames[k]}, {"path", GameText(made)}, {"from", from}};
  if (resolved.path != made) {
    ++totals.disagreeing;
    model["previewExpected"] = GameText(resolved.path);
  }
  return model;
}

}  // namespace

// An armor whose variant count does not fit the expected pairing is still listed, with a note and
// with the names and races of its variants, but without groups, sources or models.
Json DescribeVariants(const LoadOrderContents& contents, const Json& dump) {
  std::vector<const RaceGroup*> groups;
  for (const auto& [name, group] : g_raceGroups) {
    if (!IsDefaultGroup(group)) groups.push_back(&group);
  }
  Totals totals;
  Json armors = Json::array();
  // The dump keeps its keys in order, so its own lookup walks them: index the addons once.
  std::unordered_map<std::string, const Json*> dumpAddons;
  // The index holds pointers into dump, which stays unchanged for the whole call. Created addons
  // are looked up here later by the name their armor lists.
  for (const auto& [name, addon] : dump.at("addons").items()) dumpAddons.emplace(name, &addon);
  for (const auto& [armorName, addonNames] : dump.at("armors").items()) {
    std::vector<std::uint32_t> eligible;
    std::vector<std::string> variants;
    for (const Json& addonName : addonNames) {
      const std::string name = addonName.get<std::string>();
      // Only the start of the name is compared, so any text after the prefix still counts as a
      // created addon. Testing this first keeps such names away from the form ID parsing.
      if (name.compare(0, kCreatedAddon.size(), kCreatedAddon) == 0) {
        variants.push_back(name);
      } else if (Eligible(contents, FormIdOfName(name))) {
        eligible.push_back(FormIdOfName(name));
      }
    }
    if (variants.empty()) continue;
    const std::uint32_t armorId = FormIdOfName(armorName);
    Json armor = FormValue(contents, armorId);
    // Variants follow the groups in name order, and within a group the eligible addons in order.
    const bool paired = variants.size() == groups.size() * eligible.size();
    if (!paired) armor["note"] = "the variants do not match the groups and eligible addons the preview expects";
    Json described = Json::array();
    for (std::size_t v = 0; v < variants.size(); ++v) {
      const Json& made = *dumpAddons.at(variants[v]);
      Json races = Json::array();
      for (const Json& race : made.at("additionalRaces"))
        races.push_back(FormValue(contents, FormIdOfName(race.get<std::string>())));
      Json variant{{"addon", variants[v]}, {"races", std::move(races)}};
      if (paired) {
        // With 2 groups and 3 eligible addons there are 6 variants, and v = 4 gives group 4 / 3 =
        // 1 and addon 4 % 3 = 1. The division cannot be by zero: without eligible addons the
        // product is 0, while variants is not empty here, so paired is false.
        const RaceGroup& group = *groups[v / eligible.size()];
        const ArmorAddonRecord& source = contents.armorAddons.at(eligible[v % eligible.size()]);
        variant["group"] = GameText(group.name);
        variant["source"] = FormValue(contents, source.id.formId);
        Json models = Json::array();
        for (std::size_t k = 0; k < 4; ++k)
          models.push_back(DescribeModel(group, source, k, made.at("models").at(k).get<std::string>(), totals));
        variant["models"] = std::move(models);
      }
      described.push_back(std::move(variant));
    }
    armor["variants"] = std::move(described);
    // Counts unpaired variants too, so the path counters can add up to less than four times this
    // number.
    totals.variants += variants.size();
    ++totals.armors;
    armors.push_back(std::move(armor));
  }
  return Json{{"armors", std::move(armors)},
              {"totals",
               {{"groups", groups.size()},
                {"armorsWithVariants", totals.armors},
                {"variants", totals.variants},
                {"pathsFromGroupFolders", totals.fromGroupFolder},
                {"pathsFromFallbackFolders", totals.fromFallbackFolder},
                {"pathsFromSource", totals.fromSource},
                {"pathsDisagreeing", totals.disagreeing}}}};
}

}  // namespace rmf::preview
