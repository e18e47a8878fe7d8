// SkyrimSim.exe rmf_scenario.dll <scenario.json> [--dump out.json] [--plugin path\to\plugin.dll] [--report] [--timing]
// [--keep-data] [--model-paths copy|keepPointer] [--cells-filled beforePluginLoads|afterPluginLoad|never]
// [--heap-failures raise|returnNull] [--setting-keys bare|withSection|both] Exit codes: 0
// played and as expected; 1 played but the plugin broke a calling form, upset the game (diagnostics) or missed the
// scenario's "expect" block; 2 the scenario could not be played.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#include "scenario/scenario.h"
#include "scenario/sim_entry.h"
#include "sim/game.h"

namespace {

using namespace rmf::sim;
using namespace rmf::sim::scenario;

// Filled by ParseOptions and read by Run. The paths are made absolute at parsing because Run later
// changes the current directory. An empty `dump` means that no dump is written.
struct Options {
  std::string scenario;
  std::string dump;
  std::string plugin;
  bool report = false;
  bool timing = false;
  bool keepData = false;
  // Choices of the game's unknown behaviours, each overriding the scenario's key of the same choice.
  std::vector<std::pair<const GameChoice*, std::string>> choices;
};

// Phase durations on stderr, for finding where a heavy scenario spends its time.
class PhaseClock {
 public:
  explicit PhaseClock(bool enabled) : enabled_(enabled) {}
  // Prints the time since the previous Done, or since construction for the first one: calls at 40
  // ms and 100 ms print 40 and 60. The start moves on even when the clock is disabled, which costs
  // nothing that matters.
  void Done(const char* phase) {
    const auto now = std::chrono::steady_clock::now();
    if (enabled_) {
      std::cerr << "timing: " << phase << " "
                << std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count() << " ms\n";
    }
    start_ = now;
  }

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Null for an option that is no game choice, which lets ParseOptions go on to its later branches.
const GameChoice* ChoiceNamed(const std::string& option) {
  for (const GameChoice& choice : GameChoices())
    if (option == choice.option) return &choice;
  return nullptr;
}

// An option that takes a value matches only when an argument follows it. A trailing "--dump"
// therefore falls through to the last branch and fails the parse, since the scenario branch
// refuses words starting with "--". A second plain word fails too, because the scenario is already
// set. A repeated --dump or --plugin keeps the last value.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dump" && i + 1 < argc) {
      options.dump = AbsolutePath(argv[++i]);
    } else if (arg == "--plugin" && i + 1 < argc) {
      options.plugin = AbsolutePath(argv[++i]);
    } else if (arg == "--report") {
      options.report = true;
    } else if (arg == "--timing") {
      options.timing = true;
    } else if (arg == "--keep-data") {
      options.keepData = true;
    } else if (const GameChoice* choice = ChoiceNamed(arg); choice != nullptr && i + 1 < argc) {
      options.choices.emplace_back(choice, argv[++i]);
    } else if (options.scenario.empty() && arg.rfind("--", 0) != 0) {
      options.scenario = AbsolutePath(arg);
    } else {
      return false;
    }
  }
  if (options.plugin.empty()) options.plugin = DefaultPluginPath().string();
  return !options.scenario.empty();
}

// The run's data folder goes when the run ends, however it ends, unless it is to be kept.
struct ScenarioDirectory {
  std::string root;
  bool keep;
  ScenarioDirectory(std::string path, bool keepIt) : root(std::move(path)), keep(keepIt) {}
  ~ScenarioDirectory() {
    // Windows does not remove a directory that is a process's current directory, and Run has
    // entered this one, so the process must step out before the removal.
    SetCurrentDirectoryA("\\");
    if (keep) {
      std::cerr << "data folder kept in " << root << "\n";
    } else {
      RemoveScenarioDirectory(root);
    }
  }
  // A copy would remove the same folder a second time, and while the run still uses it.
  ScenarioDirectory(const ScenarioDirectory&) = delete;
  ScenarioDirectory& operator=(const ScenarioDirectory&) = delete;
};

int Run(const Options& options) {
  PhaseClock clock(options.timing);
  const Json scenario = ReadScenarioFile(options.scenario);
  clock.Done("read scenario");
  SetPageHeap(scenario.value("pageHeap", true));
  Reset();
  if (scenario.value("checkPublication", false)) StartPublicationChecker();
  BuildGame(scenario);
  // Applied after BuildGame, so that the command line has the last word over the scenario.
  // `choose` returning false means that the value is not one of those listed in `values`.
  for (const auto& [choice, value] : options.choices)
    if (!choice->choose(value)) throw ScenarioError(std::string(choice->option) + " is " + choice->values);
  clock.Done("build game");

  RemoveLeftoverScenarioDirectories();
  // From here on a throw unwinds through this object, so the folder is dealt with before
  // RunGameAndExit reports the error and ends the process.
  const ScenarioDirectory directory(MakeScenarioDirectory(), options.keepData);
  const std::string& root = directory.root;
  MaterialiseDataFolder(scenario.value("data", Json()), root);
  if (!SetCurrentDirectoryA(root.c_str())) throw ScenarioError("cannot enter " + root);
  clock.Done("write data folder");

  PlayLog log;
  std::string error;
  // A failed load is recorded, not thrown: steps that do not need the plugin still play, the dump
  // and report are still made, and the status becomes 2 further down.
  log.plugin = LoadPluginCopy(options.plugin, &error);
  log.pluginError = error;
  // The plugin's own heap is counted only when a dump or a report was asked for.
  if (log.plugin && (options.report || !options.dump.empty())) CountPluginHeap(log.plugin->module);
  // Must precede the steps: Report compares each armor's addon count with the one taken here to
  // find what was added.
  RecordArmorsBefore(log);
  clock.Done("load plugin");
  PlaySteps(scenario.value("steps", Json::array()), log);
  CheckKeptModelPaths();
  clock.Done("play steps");

  if (!options.dump.empty()) {
    std::ofstream out(options.dump, std::ios::binary | std::ios::trunc);
    WriteDump(log, out);
    // A file that could not be opened also shows up here, as the stream is not tested earlier.
    if (!out) throw ScenarioError("cannot write the dump " + options.dump);
  }
  clock.Done("write dump");
  // The whole dump as one tree is large for a heavy scenario: build it only when something reads it.
  const bool needTree = options.report || scenario.contains("expect");
  const Json dump = needTree ? DumpGame(log) : Json::object();
  if (options.report) std::cout << Report(dump, log) << std::flush;
  clock.Done("report and expectations");

  // A failed load sets 2 and the checks below raise only a 0 to 1, so 2 survives whatever else is
  // found, while every problem is still printed.
  int status = 0;
  if (!log.plugin) {
    std::cerr << "the plugin did not load: " << log.pluginError << "\n";
    status = 2;
  }
  for (const std::string& diagnostic : Diagnostics()) {
    std::cerr << "game diagnostic: " << diagnostic << "\n";
    status = status == 0 ? 1 : status;
  }
  const HeapStats heap = GetHeapStats();
  // Each raised allocation failure should have been matched by an unwinding of the game's frames:
  // 3 raised and 2 unwound report 1 failure that the plugin resumed from.
  if (heap.unwoundFailures != heap.raisedFailures) {
    std::cerr << "the plugin resumed after " << heap.raisedFailures - heap.unwoundFailures
              << " failed game allocation(s) without unwinding the game's frames\n";
    status = status == 0 ? 1 : status;
  }
  if (log.callingFormBroken) {
    std::cerr << "the plugin broke a calling form (see \"callingForm\" in the dump)\n";
    status = status == 0 ? 1 : status;
  }
  if (scenario.contains("expect")) {
    // `dump` is the full tree here, because the presence of "expect" is also one of the conditions
    // for building it.
    for (const std::string& mismatch : MatchExpectation(scenario["expect"], dump)) {
      std::cerr << "expectation not met: " << mismatch << "\n";
      status = status == 0 ? 1 : status;
    }
  }
  std::cout.flush();
  return status;
}

}  // namespace

// Only a usage error returns from here. RunGameAndExit ends the process itself, so no return
// follows it and the lambda may hold `options` by reference.
extern "C" __declspec(dllexport) int SimMain(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: SkyrimSim rmf_scenario.dll <scenario.json> [--dump out.json] [--plugin plugin.dll] [--report] "
                 "[--timing] [--keep-data] [--model-paths copy|keepPointer] "
                 "[--cells-filled beforePluginLoads|afterPluginLoad|never] [--heap-failures raise|returnNull] "
                 "[--setting-keys bare|withSection|both]\n";
    return 2;
  }
  RunGameAndExit("scenario " + options.scenario, [&] { return Run(options); });
}
