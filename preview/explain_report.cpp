#include "preview/explain_report.h"

#include "mod_files/mod_file_reader.h"
#include "preview/added_report.h"
#include "preview/armor_outcome_report.h"
#include "preview/companion_report.h"
#include "preview/data_folder_report.h"
#include "preview/directive_report.h"
#include "preview/files_read.h"
#include "preview/mesh_report.h"
#include "preview/race_report.h"
#include "preview/report_values.h"
#include "preview/variant_report.h"
#include "preview/verdict.h"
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

// A required companion that is not loaded comes first among the problems: nothing else matters
// until it is fixed.
void AddCompanionProblems(const CompanionsSection& companions, std::vector<std::string>& problems) {
  std::vector<std::string> first;
  for (const CompanionFile& file : companions.files) {
    if (!file.required || file.position) continue;
    first.push_back(NotLoadedText(file) + ", and the plugin needs it: it makes no variants" +
                    (file.cannotLoad ? "; mend the file or load what it needs before it"
                                     : "; activate it (add it to plugins.txt)"));
  }
  problems.insert(problems.begin(), first.begin(), first.end());
}

// What the game would hold: without a required companion the plugin makes nothing. The simulated
// game still holds a file the game cannot load by its name, so the plugin there may have run.
GameDump WithoutVariants(GameDump dump) {
  for (auto& [formId, armor] : dump) armor.variants.clear();
  return dump;
}

}  // namespace

Report ExplainGameFolder(const mod_files::LoadOrderContents& contents, const std::vector<std::string>& archivePaths,
                         const GameRun& run, const ReportSources& sources) {
  Report report;
  report.gameFolder = sources.shownGameFolder;
  report.plugin = sources.shownPlugin;
  report.pluginVersion = sources.pluginVersion;
  report.loadOrder = LoadOrderOf(sources.loadOrder, contents);
  const std::optional<mod_files::GameName>& archiveList = sources.archiveList.value;
  report.archiveList =
      ArchiveListSection{sources.archiveList.source, archiveList ? std::optional(archiveList->Shown()) : std::nullopt};
  report.problems = ProblemsOf(sources, contents);

  // The preview's own copies of the groups and the asset index, made by the same code in the same
  // folder, explain what the plugin did.
  report.directives = ReadDirectives(contents);
  report.companions = DescribeCompanions(contents);
  const bool setupRuns = report.companions.setupRuns;
  AddCompanionProblems(report.companions, report.problems);
  ArchivesOfKey archivesOfKey;
  // A damaged archive is a problem of the game's too, so the archives are read all the same.
  report.meshes = IndexMeshes(archivePaths, report.problems, archivesOfKey);
  report.dataFolder =
      DescribeDataFolder(sources.data, contents, archiveList ? std::optional(archiveList->Bytes()) : std::nullopt,
                         sources.archiveList.otherLists, report.meshes.archives, setupRuns);
  if (!setupRuns) {
    report.meshes = MeshesSection{};
    report.meshes.notRead = "the setup does not run: the plugin reads no archive and looks for no mesh";
  }
  GameDump stripped;
  if (!setupRuns) stripped = WithoutVariants(run.dump);
  const GameDump& dump = setupRuns ? run.dump : stripped;
  const BaseRaceMap baseRaces = BaseRaceByKeyword(contents);
  VariantsPart variants = DescribeVariants(contents, dump, baseRaces, archivesOfKey);
  report.outcomes = DescribeArmorOutcomes(contents, dump, variants.totals.groups, setupRuns);
  report.races = DescribeRaces(contents, dump, report.directives, variants.armors, baseRaces, setupRuns);
  report.warnings = CollectWarnings(report.directives, report.meshes);
  report.armors = std::move(variants.armors);
  report.totals = variants.totals;
  if (!setupRuns) report.totals.groups = 0;  // the plugin makes none
  report.totals.setupMilliseconds = run.setupMilliseconds;
  report.added = DescribeAdded(dump, run.memory, setupRuns);
  report.game = GameSection{run.pluginLoaded, run.pluginError, run.diagnostics};
  report.filesRead = StampFilesRead(sources.gameFolder, sources.setupFiles, report.directives.groups);
  report.verdict = VerdictOf(report);
  return report;
}

}  // namespace rmf::preview
