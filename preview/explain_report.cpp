#include "preview/explain_report.h"

#include "preview/armor_outcome_report.h"
#include "preview/companion_report.h"
#include "preview/directive_report.h"
#include "preview/mesh_report.h"
#include "preview/race_report.h"
#include "preview/variant_report.h"
#include "preview/warning_list.h"

namespace rmf::preview {

Json ExplainGameFolder(const mod_files::LoadOrderContents& contents, const std::vector<std::string>& archivePaths,
                       const GameRun& run, ReportSources sources, std::vector<std::string> problems) {
  // The preview's own copies of the groups and the asset index, made by the same code in the same
  // folder, explain what the plugin did.
  Json directives = ReadDirectives(contents);
  ArchivesOfKey archivesOfKey;
  Json meshes = IndexMeshes(archivePaths, problems, archivesOfKey);
  Json companions = DescribeCompanions(contents);
  const bool setupRuns = companions["setupRuns"].get<bool>();
  const BaseRaceMap baseRaces = BaseRaceByKeyword(contents);
  Json variants = DescribeVariants(contents, run.dump, baseRaces, archivesOfKey);
  Json outcomes = DescribeArmorOutcomes(contents, run.dump, variants["totals"]["groups"].get<std::size_t>(), setupRuns);
  Json races = DescribeRaces(contents, run.dump, directives, variants["armors"], baseRaces, setupRuns);
  Json warnings = CollectWarnings(directives, meshes);

  Json totals = variants["totals"];
  totals["setupMilliseconds"] = run.setupMilliseconds;
  return Json{
      {"gameFolder", std::move(sources.gameFolder)},
      {"plugin", std::move(sources.plugin)},
      {"loadOrder", std::move(sources.loadOrder)},
      {"archiveList", std::move(sources.archiveList)},
      {"problems", std::move(problems)},
      {"companions", std::move(companions)},
      {"warnings", std::move(warnings)},
      {"directives", std::move(directives)},
      {"meshes", std::move(meshes)},
      {"races", std::move(races)},
      {"outcomes", std::move(outcomes)},
      {"armors", std::move(variants["armors"])},
      {"totals", std::move(totals)},
      {"game",
       {{"pluginLoaded", run.pluginLoaded}, {"pluginError", run.pluginError}, {"diagnostics", run.diagnostics}}}};
}

}  // namespace rmf::preview
