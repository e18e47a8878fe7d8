/*
 * Explains the variants found in the game dump by replaying the plugin's own rules over the loaded
 * records. DescribeVariants pairs an armor's variants by position with a group and an eligible
 * source addon. For a pair, ExplainRaces says where the races came from, and DescribeModel
 * resolves a model path, compares it with the dump and attaches the lookup keys gathered by
 * TriedKeys. Counters are added straight into the totals of the VariantsPart that is returned.
 */
#include "preview/variant_report.h"

#include <string>
#include <vector>

#include "assets/asset_path.h"
#include "host/literals.h"
#include "host/model_slot.h"
#include "preview/armor_outcome_report.h"
#include "preview/race_matches.h"
#include "preview/report_values.h"
#include "setup/directive_parser.h"
#include "setup/model_path.h"
#include "setup/offline_state.h"
#include "setup/race_group.h"

namespace rmf::preview {
namespace {

const char* const kModelNames[] = {"male 3rd person", "female 3rd person", "male 1st person", "female 1st person"};

// The keys the plugin's lookup asks about for one model, in order, and where each one lies.
std::vector<TriedKey> TriedKeys(const RaceGroup& group, Sex sex, const std::string& sourcePath,
                                const ArchivesOfKey& archivesOfKey) {
  // Built once before the walk, since the callback needs it at each step.
  const std::string meshFolder = DescrambleLiteral(lit::kMeshFolder);
  std::vector<const RaceGroup*> visited;
  // One buffer refilled by MakeMeshQuery at each step; the loose file set, the archive index and
  // the presence test must all see this same key.
  std::string query;
  std::vector<TriedKey> tried;
  WalkFallbackChain(visited, group, sex, [&](const RaceGroup& asked, const std::string& folder) {
    MakeMeshQuery(query, meshFolder, folder, sourcePath);
    std::vector<std::string> where;
    // A key can lie in several places, and they are all listed, loose first and then the archives.
    // An empty list means neither index knows the key.
    if (offline::LooseFiles().count(query) != 0) where.push_back("loose");
    const auto archives = archivesOfKey.find(query);
    if (archives != archivesOfKey.end())
      for (const std::string& archive : archives->second) where.push_back(archive);
    // The placeholder is no folder of the author's: its key is not shown.
    const bool placeholder = folder == kPlaceholderFolder;
    // The placeholder step stays in the list under its group's name and only its key is left out,
    // so the reader still sees that the group was asked.
    tried.push_back(
        TriedKey{GameText(asked.name), placeholder ? std::nullopt : std::optional(GameText(query)), std::move(where)});
    // The presence test gives the walk its answer; the places gathered above are only for display
    // and do not influence it.
    return MeshPresentLowered(query);
  });
  return tried;
}

// An empty path becomes no value, so the report can tell a model that is not set from one with a
// path.
std::optional<std::string> PathValue(const std::string& path) {
  return path.empty() ? std::nullopt : std::optional(GameText(path));
}

// Resolves the path for the verdict and the counters, then has TriedKeys walk the chain separately
// to show the steps. Both start from the same group, sex and source path, and must keep doing so
// for the listed keys to explain the "from" text.
ModelAnswer DescribeModel(const RaceGroup& group, const mod_files::ArmorAddonRecord& source, std::size_t k,
                          const std::string& made, const ArchivesOfKey& archivesOfKey, Totals& totals) {
  const Sex sex = SlotOfModel(k).sex;
  const ResolvedModelPath resolved = ResolveVariantModelPath(group, sex, source.models[k], source.pairedModel[sex]);
  std::string from;
  // Compared by address, so group must be the object the resolver itself works on; a copy would be
  // counted as a fallback.
  if (resolved.foundIn == &group) {
    from = "group folder";
    ++totals.pathsFromGroupFolders;
  } else if (resolved.foundIn != nullptr) {
    from = "fallback group '" + GameText(resolved.foundIn->name) + "' folder";
    ++totals.pathsFromFallbackFolders;
  } else {
    from = resolved.path == source.models[k] ? "source path" : "source path (paired _1 mesh turned to _0)";
    ++totals.pathsFromSource;
  }
  ModelAnswer model{kModelNames[k],
                    PathValue(made),
                    PathValue(source.models[k]),
                    from,
                    TriedKeys(group, sex, source.models[k], archivesOfKey),
                    std::nullopt};
  // The raw paths are compared, before GameText converts them for display. previewExpected is set
  // only on a difference, so its presence marks a disagreement.
  if (resolved.path != made) {
    ++totals.pathsDisagreeing;
    model.previewExpected = GameText(resolved.path);
  }
  return model;
}

// Where each of the variant's races came from, by the plugin's own rule over the same records.
void ExplainRaces(const RaceGroup& group, const mod_files::ArmorAddonRecord& source,
                  const mod_files::LoadOrderContents& contents, const BaseRaceMap& baseRaces, PairedVariant& variant) {
  // Works from the records and not from the races in the dump, which the caller lists separately.
  // A reason for having none is filled in only when no race matches, so racesFrom is then empty.
  const std::vector<RaceMatch> matches = MatchGroupRaces(group, source, contents, baseRaces);
  for (const RaceMatch& match : matches) variant.racesFrom.push_back(DescribeMatch(match, group, contents));
  if (matches.empty()) variant.racesWhyNone = WhyNoRace(group, source, contents, baseRaces);
}

}  // namespace

// An armor without variants is left out entirely. One whose variants cannot be paired keeps its
// entry with a note, and its variants carry only name and races.
VariantsPart DescribeVariants(const mod_files::LoadOrderContents& contents, const GameDump& dump,
                              const BaseRaceMap& baseRaces, const ArchivesOfKey& archivesOfKey) {
  std::vector<const RaceGroup*> groups;
  for (const auto& [name, group] : offline::RaceGroups()) {
    if (!IsDefaultGroup(group)) groups.push_back(&group);
  }
  VariantsPart part;
  // An alias into the returned part, so what DescribeModel counts needs no copying back.
  Totals& totals = part.totals;
  totals.groups = groups.size();
  for (const auto& [armorId, inGame] : dump) {
    if (inGame.variants.empty()) continue;
    std::vector<std::uint32_t> eligible;
    for (const std::uint32_t addonId : inGame.addons) {
      const auto addon = contents.armorAddons.find(addonId);
      // The order of inGame.addons is kept, because the pairing below depends on it. Addons
      // without a record are dropped here, which is why the later at() on armorAddons finds its
      // key.
      if (addon != contents.armorAddons.end() && ExclusionOf(contents, addon->second) == AddonExclusion::kNone)
        eligible.push_back(addonId);
    }
    ArmorVariants armor{FormOf(contents, armorId), std::nullopt, {}};
    // Variants follow the groups in name order, and within a group the eligible addons in order.
    const bool paired = inGame.variants.size() == groups.size() * eligible.size();
    if (!paired) armor.note = "the variants do not match the groups and eligible addons the preview expects";
    for (std::size_t v = 0; v < inGame.variants.size(); ++v) {
      const DumpVariant& made = inGame.variants[v];
      VariantAnswer variant{made.name, {}, std::nullopt};
      for (const std::uint32_t race : made.additionalRaces) variant.races.push_back(FormOf(contents, race));
      if (paired) {
        // With 3 eligible addons, v = 5 gives group 5 / 3 = 1 and addon 5 % 3 = 2. An empty
        // eligible list never gets here: the product would be 0, which cannot equal the count of a
        // non-empty variant list.
        const RaceGroup& group = *groups[v / eligible.size()];
        const mod_files::ArmorAddonRecord& source = contents.armorAddons.at(eligible[v % eligible.size()]);
        // The reference points inside variant, so the races and models must be filled in before
        // variant is moved into the armor below.
        PairedVariant& pairing =
            variant.paired.emplace(PairedVariant{GameText(group.name), FormOf(contents, source.id.formId), {}, {}, {}});
        ExplainRaces(group, source, contents, baseRaces, pairing);
        for (std::size_t k = 0; k < 4; ++k)
          pairing.models.push_back(DescribeModel(group, source, k, made.models.at(k), archivesOfKey, totals));
      }
      armor.variants.push_back(std::move(variant));
    }
    totals.variants += inGame.variants.size();
    ++totals.armorsWithVariants;
    part.armors.push_back(std::move(armor));
  }
  return part;
}

}  // namespace rmf::preview
