#include "preview/explain_report.h"

#include "mod_files/mod_file_reader.h"
#include "preview/armor_outcome_report.h"
#include "preview/companion_report.h"
#include "preview/directive_report.h"
#include "preview/files_read.h"
#include "preview/mesh_report.h"
#include "preview/race_report.h"
#include "preview/report_values.h"
#include "preview/variant_report.h"
#include "preview/warning_list.h"

namespace rmf::preview {
namespace {

LoadOrderSection LoadOrderOf(const mod_files::LoadOrderChoice& choice, const mod_files::LoadOrderContents& contents) {
  LoadOrderSection section{choice.source, choice.assumption, {}};
  for (std::size_t i = 0; i < contents.files.size() && i < choice.files.size(); ++i) {
    const mod_files::LoadOrderFile& file = contents.files[i];
    section.files.push_back(LoadOrderFileEntry{
        i, choice.files[i].file.name.Shown(), choice.files[i].master, choice.files[i].why, file.contributed,
        file.header ? std::optional(GameText(file.header->description)) : std::nullopt});
  }
  return section;
}

std::vector<std::string> ProblemsOf(const ReportSources& sources, const mod_files::LoadOrderContents& contents) {
  std::vector<std::string> problems = sources.loadOrder.problems;
  problems.insert(problems.end(), sources.archiveList.problems.begin(), sources.archiveList.problems.end());
  for (const mod_files::ModFileProblem& problem : contents.problems)
    problems.push_back(GameText(mod_files::DescribeProblem(problem)) +
                       "; the game cannot load that file, so none of its records are previewed");
  return problems;
}

}  // namespace

Report ExplainGameFolder(const mod_files::LoadOrderContents& contents, const std::vector<std::string>& archivePaths,
                         const GameRun& run, const ReportSources& sources) {
  Report report;
  report.gameFolder = sources.gameFolder;
  report.plugin = sources.plugin;
  report.loadOrder = LoadOrderOf(sources.loadOrder, contents);
  const std::optional<mod_files::GameName>& archiveList = sources.archiveList.value;
  report.archiveList =
      ArchiveListSection{sources.archiveList.source, archiveList ? std::optional(archiveList->Shown()) : std::nullopt};
  report.problems = ProblemsOf(sources, contents);

  // The preview's own copies of the groups and the asset index, made by the same code in the same
  // folder, explain what the plugin did.
  report.directives = ReadDirectives(contents);
  ArchivesOfKey archivesOfKey;
  report.meshes = IndexMeshes(archivePaths, report.problems, archivesOfKey);
  report.companions = DescribeCompanions(contents);
  const BaseRaceMap baseRaces = BaseRaceByKeyword(contents);
  VariantsPart variants = DescribeVariants(contents, run.dump, baseRaces, archivesOfKey);
  report.outcomes = DescribeArmorOutcomes(contents, run.dump, variants.totals.groups, report.companions.setupRuns);
  report.races =
      DescribeRaces(contents, run.dump, report.directives, variants.armors, baseRaces, report.companions.setupRuns);
  report.warnings = CollectWarnings(report.directives, report.meshes);
  report.armors = std::move(variants.armors);
  report.totals = variants.totals;
  report.totals.setupMilliseconds = run.setupMilliseconds;
  report.game = GameSection{run.pluginLoaded, run.pluginError, run.diagnostics};
  report.filesRead =
      StampFilesRead(std::filesystem::path(std::u8string(sources.gameFolder.begin(), sources.gameFolder.end())),
                     sources.setupFiles, report.directives.groups);
  return report;
}

}  // namespace rmf::preview
