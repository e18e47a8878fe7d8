#include "preview/variant_report.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "assets/asset_path.h"
#include "host/literals.h"
#include "mod_files/form_ids.h"
#include "preview/armor_outcome_report.h"
#include "preview/game_dump.h"
#include "preview/race_matches.h"
#include "setup/directive_parser.h"
#include "setup/model_path.h"
#include "setup/offline_state.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

const char* const kModelNames[] = {"male 3rd person", "female 3rd person", "male 1st person", "female 1st person"};

struct Totals {
  std::size_t armors = 0, variants = 0, fromGroupFolder = 0, fromFallbackFolder = 0, fromSource = 0, disagreeing = 0;
};

// The keys the plugin's lookup asks about for one model, in order, and where each one lies.
Json TriedKeys(const RaceGroup& group, int sex, const std::string& sourcePath, const ArchivesOfKey& archivesOfKey) {
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  const std::string defaultName = DescrambleLiteral(lit::kDefaultGroup);
  std::vector<const RaceGroup*> visited;
  std::string query;
  Json tried = Json::array();
  WalkFallbackChain(visited, group, sex, defaultName, [&](const RaceGroup& asked, const std::string& folder) {
    MakeMeshQuery(query, meshFolder, folder, sourcePath);
    Json where = Json::array();
    if (offline::LooseFiles().count(query) != 0) where.push_back("loose");
    const auto archives = archivesOfKey.find(query);
    if (archives != archivesOfKey.end())
      for (const std::string& archive : archives->second) where.push_back(archive);
    // The placeholder is no folder of the author's: its key is not shown.
    const bool placeholder = folder == kPlaceholderFolder;
    tried.push_back(Json{{"group", GameText(asked.name)},
                         {"key", placeholder ? Json() : Json(GameText(query))},
                         {"found", std::move(where)}});
    return MeshPresentLowered(query);
  });
  return tried;
}

Json DescribeModel(const RaceGroup& group, const mod_files::ArmorAddonRecord& source, std::size_t k,
                   const std::string& made, const ArchivesOfKey& archivesOfKey, Totals& totals) {
  const int sex = static_cast<int>(k % 2);
  const ResolvedModelPath resolved = ResolveVariantModelPath(group, sex, source.models[k], source.pairedModel[sex]);
  std::string from;
  if (resolved.foundIn == &group) {
    from = "group folder";
    ++totals.fromGroupFolder;
  } else if (resolved.foundIn != nullptr) {
    from = "fallback group '" + GameText(resolved.foundIn->name) + "' folder";
    ++totals.fromFallbackFolder;
  } else {
    from = resolved.path == source.models[k] ? "source path" : "source path (paired _1 mesh turned to _0)";
    ++totals.fromSource;
  }
  Json model{{"model", kModelNames[k]},
             {"path", made.empty() ? Json() : Json(GameText(made))},
             {"sourcePath", source.models[k].empty() ? Json() : Json(GameText(source.models[k]))},
             {"from", from},
             {"tried", TriedKeys(group, sex, source.models[k], archivesOfKey)}};
  if (resolved.path != made) {
    ++totals.disagreeing;
    model["previewExpected"] = GameText(resolved.path);
  }
  return model;
}

// Where each of the variant's races came from, by the plugin's own rule over the same records.
void ExplainRaces(const RaceGroup& group, const mod_files::ArmorAddonRecord& source,
                  const mod_files::LoadOrderContents& contents, const BaseRaceMap& baseRaces, Json& variant) {
  const std::vector<RaceMatch> matches = MatchGroupRaces(group, source, contents, baseRaces);
  Json from = Json::array();
  for (const RaceMatch& match : matches) from.push_back(DescribeMatch(match, group, contents));
  variant["racesFrom"] = std::move(from);
  if (matches.empty()) variant["racesWhyNone"] = WhyNoRace(group, source, contents, baseRaces);
}

}  // namespace

Json DescribeVariants(const mod_files::LoadOrderContents& contents, const Json& dump, const BaseRaceMap& baseRaces,
                      const ArchivesOfKey& archivesOfKey) {
  std::vector<const RaceGroup*> groups;
  for (const auto& [name, group] : offline::RaceGroups()) {
    if (!IsDefaultGroup(group)) groups.push_back(&group);
  }
  Totals totals;
  Json armors = Json::array();
  // The dump keeps its keys in order, so its own lookup walks them: index the addons once.
  std::unordered_map<std::string, const Json*> dumpAddons;
  for (const auto& [name, addon] : dump.at("addons").items()) dumpAddons.emplace(name, &addon);
  for (const auto& [armorId, inGame] : ArmorsOfDump(dump)) {
    if (inGame.variants.empty()) continue;
    std::vector<std::uint32_t> eligible;
    for (const std::uint32_t addonId : inGame.addons) {
      const auto addon = contents.armorAddons.find(addonId);
      if (addon != contents.armorAddons.end() && ExclusionOf(contents, addon->second) == AddonExclusion::kNone)
        eligible.push_back(addonId);
    }
    Json armor = FormValue(contents, armorId);
    armor["anchor"] = "armor-" + mod_files::FormIdText(armorId);
    // Variants follow the groups in name order, and within a group the eligible addons in order.
    const bool paired = inGame.variants.size() == groups.size() * eligible.size();
    if (!paired) armor["note"] = "the variants do not match the groups and eligible addons the preview expects";
    Json described = Json::array();
    for (std::size_t v = 0; v < inGame.variants.size(); ++v) {
      const Json& made = *dumpAddons.at(inGame.variants[v]);
      Json races = Json::array();
      for (const Json& race : made.at("additionalRaces"))
        races.push_back(FormValue(contents, FormIdOfName(race.get<std::string>())));
      Json variant{{"addon", inGame.variants[v]}, {"races", std::move(races)}};
      if (paired) {
        const RaceGroup& group = *groups[v / eligible.size()];
        const mod_files::ArmorAddonRecord& source = contents.armorAddons.at(eligible[v % eligible.size()]);
        variant["group"] = GameText(group.name);
        variant["source"] = FormValue(contents, source.id.formId);
        ExplainRaces(group, source, contents, baseRaces, variant);
        Json models = Json::array();
        for (std::size_t k = 0; k < 4; ++k)
          models.push_back(
              DescribeModel(group, source, k, made.at("models").at(k).get<std::string>(), archivesOfKey, totals));
        variant["models"] = std::move(models);
      }
      described.push_back(std::move(variant));
    }
    armor["variants"] = std::move(described);
    totals.variants += inGame.variants.size();
    ++totals.armors;
    armors.push_back(std::move(armor));
  }
  return ObjectWithListFirst("armors", std::move(armors),
                             {{"totals",
                               {{"groups", groups.size()},
                                {"armorsWithVariants", totals.armors},
                                {"variants", totals.variants},
                                {"pathsFromGroupFolders", totals.fromGroupFolder},
                                {"pathsFromFallbackFolders", totals.fromFallbackFolder},
                                {"pathsFromSource", totals.fromSource},
                                {"pathsDisagreeing", totals.disagreeing}}}});
}

}  // namespace rmf::preview
