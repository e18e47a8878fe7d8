// SkyrimSim.exe rmf_preview.dll GAME_FOLDER [--load-order FILE] [--ini FILE] [--json FILE] [--html FILE]
//                                [--plugin path\to\RaceMeshForge.dll]
// Runs the real plugin against a real game folder inside the simulated game and reports what it
// made: text on stdout, JSON and HTML on request, progress on stderr. Exit codes: 0 reported;
// 1 reported, but the plugin did not load or upset the game; 2 nothing could be reported.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#include "preview/game_folder.h"
#include "preview/runner/armor_outcome_report.h"
#include "preview/runner/companion_report.h"
#include "preview/runner/directive_report.h"
#include "preview/runner/mesh_report.h"
#include "preview/runner/preview_game.h"
#include "preview/runner/race_report.h"
#include "preview/runner/report_json.h"
#include "preview/runner/report_text.h"
#include "preview/runner/variant_report.h"
#include "preview/runner/warning_list.h"
#include "sim/game.h"
#include "sim/sim_entry.h"

namespace {

using namespace rmf::preview;

// Paths are stored absolute, so that steps run in the game folder do not change what they point
// to. An empty json or html means that report was not asked for.
struct Options {
  std::string gameFolder;
  std::optional<std::filesystem::path> loadOrder;
  std::optional<std::filesystem::path> ini;
  std::string json;
  std::string html;
  std::string plugin;
};

// Returns false for an unknown option, a second folder, or an option at the end without its value:
// in GAME_FOLDER --json the last word has no value, fits no branch and reaches the final else. The
// word after an option is taken as it is, so --json --html names a file --html. A repeated option
// keeps its last value.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--load-order" && hasValue) {
      options.loadOrder = rmf::sim::AbsolutePath(argv[++i]);
    } else if (arg == "--ini" && hasValue) {
      options.ini = rmf::sim::AbsolutePath(argv[++i]);
    } else if (arg == "--json" && hasValue) {
      options.json = rmf::sim::AbsolutePath(argv[++i]);
    } else if (arg == "--html" && hasValue) {
      options.html = rmf::sim::AbsolutePath(argv[++i]);
    } else if (arg == "--plugin" && hasValue) {
      options.plugin = rmf::sim::AbsolutePath(argv[++i]);
    } else if (options.gameFolder.empty() && arg.rfind("--", 0) != 0) {
      options.gameFolder = rmf::sim::AbsolutePath(arg);
    } else {
      return false;
    }
  }
  if (options.plugin.empty()) options.plugin = rmf::sim::DefaultPluginPath();
  return !options.gameFolder.empty();
}

Json LoadOrderReport(const LoadOrderChoice& choice, const LoadOrderContents& contents) {
  Json files = Json::array();
  for (std::size_t i = 0; i < contents.files.size(); ++i) {
    const LoadOrderFile& file = contents.files[i];
    Json entry{{"position", i}, {"file", file.name}, {"read", file.contributed}};
    // The key is left out for a file without a header, so readers of the JSON must not count on
    // it.
    if (file.header) entry["description"] = GameText(file.header->description);
    files.push_back(std::move(entry));
  }
  return Json{{"source", choice.source}, {"files", std::move(files)}};
}

// One line on stderr as each long step ends, with the time it took.
class Progress {
 public:
  // Measures from the previous call, or from construction for the first one: calls at 1200 ms and
  // 1500 ms print 1200 and 300. Work between two steps therefore counts for the later one.
  void Done(const char* step) {
    const auto now = std::chrono::steady_clock::now();
    std::cerr << step << " (" << std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count()
              << " ms)\n";
    start_ = now;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Each report is written to its file as it is made: a large load order's are hundreds of MB.
template <class Writer>
void WriteFile(const std::string& path, const Writer& write) {
  // Binary mode keeps line ends as written; in text mode Windows would turn each newline into two
  // characters.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  write(out);
  // A file that could not be opened leaves the stream failed as well, so a bad path is also caught
  // here, after the writer has run.
  if (!out) throw rmf::sim::scenario::ScenarioError("cannot write " + path);
}

int Run(const Options& options) {
  Progress progress;
  std::string error;
  const LoadOrderChoice loadOrder = ChooseLoadOrder(options.gameFolder, options.loadOrder, error);
  if (!error.empty()) {
    std::cerr << error << "\n";
    return 2;
  }
  const ArchiveListChoice archiveList = ChooseArchiveList(options.gameFolder, options.ini);

  const std::filesystem::path dataFolder = std::filesystem::path(options.gameFolder) / "Data";
  const LoadOrderContents contents =
      ReadLoadOrder(dataFolder, loadOrder.files, ReadScope::kNeededGroups, [&](std::size_t i, const std::string& name) {
        std::cerr << "reading " << i + 1 << "/" << loadOrder.files.size() << " " << name << "\n";
      });
  std::vector<std::string> problems;
  // problems is filled from three sources in turn: files not in Data, problems met while reading
  // the load order, and later the archives IndexMeshes cannot read. It is put into the report only
  // after that call.
  for (const std::string& name : loadOrder.notInData)
    problems.push_back(name + ": listed in the load order but not in Data; left out, as the game leaves it out");
  for (const PluginProblem& problem : contents.problems)
    problems.push_back(GameText(DescribeProblem(problem)) + "; its records are left out, the rest is read");

  progress.Done("read the load order");
  // Has to run before the explanations, since the variants, outcomes and races below are described
  // from run.dump.
  const GameRun run =
      RunPluginInGame(ScenarioFromLoadOrder(contents, archiveList.value), options.gameFolder, options.plugin);
  progress.Done("ran the plugin in the simulated game");
  // The preview's own copies of the groups and the asset index, made by the same code in the same
  // folder, explain what the plugin did.
  Json directives = ReadDirectives(contents);
  ArchivesOfKey archivesOfKey;
  // Needs the race groups, so it has to come after ReadDirectives.
  Json meshes = IndexMeshes(loadOrder.files, archiveList.value, problems, archivesOfKey);
  Json companions = DescribeCompanions(contents);
  // Read now, because companions is moved into the report further down.
  const bool setupRuns = companions["setupRuns"].get<bool>();
  const BaseRaceMap baseRaces = BaseRaceByKeyword(contents);
  Json variants = DescribeVariants(contents, run.dump, baseRaces, archivesOfKey);
  Json outcomes = DescribeArmorOutcomes(contents, run.dump, variants["totals"]["groups"].get<std::size_t>(), setupRuns);
  Json races = DescribeRaces(contents, run.dump, directives, variants["armors"], baseRaces, setupRuns);
  // Takes both parts while they are still whole; they are moved away below.
  Json warnings = CollectWarnings(directives, meshes);
  progress.Done("explained the result");

  // A copy, so that the setup time can be added to it; armors is moved out of variants separately.
  Json totals = variants["totals"];
  totals["setupMilliseconds"] = run.setupMilliseconds;
  Json report{
      {"gameFolder", options.gameFolder},
      {"plugin", options.plugin},
      {"loadOrder", LoadOrderReport(loadOrder, contents)},
      {"archiveList",
       {{"source", archiveList.source}, {"value", archiveList.value ? Json(GameText(*archiveList.value)) : Json()}}},
      {"problems", problems},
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

  // The files come first: when one cannot be written, WriteFile throws and no report text reaches
  // stdout.
  if (!options.json.empty()) WriteFile(options.json, [&](std::ostream& out) { WriteReportJson(out, report); });
  if (!options.html.empty()) WriteFile(options.html, [&](std::ostream& out) { WriteReportHtml(out, report); });
  WriteReportText(std::cout, report);
  progress.Done("wrote the report");
  // && binds before ?:, so 0 needs both a loaded plugin and no diagnostics, and either one failing
  // gives 1. The 2 comes from the early return above.
  return run.pluginLoaded && run.diagnostics.empty() ? 0 : 1;
}

}  // namespace

// extern "C" keeps the exported name free of C++ mangling, so that it can be looked up as SimMain.
extern "C" __declspec(dllexport) int SimMain(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: SkyrimSim rmf_preview.dll GAME_FOLDER [--load-order FILE] [--ini FILE] [--json FILE] "
                 "[--html FILE] [--plugin RaceMeshForge.dll]\n";
    return 2;
  }
  // No return value follows, so this call must not come back. The lambda refers to the local
  // options, which stay alive while the call runs.
  rmf::sim::RunGameAndExit("preview of " + options.gameFolder, [&] { return Run(options); });
}
