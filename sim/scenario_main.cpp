// SkyrimSim.exe rmf_scenario.dll <scenario.json> [--dump out.json] [--plugin path\to\plugin.dll] [--report]
// Exit codes: 0 played and as expected; 1 played but the plugin broke a calling form, upset the
// game (diagnostics) or missed the scenario's "expect" block; 2 the scenario could not be played.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "sim/game.h"
#include "sim/scenario.h"

namespace {

using namespace rmf::sim;
using namespace rmf::sim::scenario;

// An empty string means the option was not given: without a dump path no file is written, and
// without a plugin path ParseOptions fills in the default.
struct Options {
  std::string scenario;
  std::string dump;
  std::string plugin;
  bool report = false;
};

// Paths are made absolute before the runner moves into the scenario's own directory.
std::string Absolute(const std::string& path) {
  char full[MAX_PATH] = {};
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  // On success GetFullPathNameA returns the length without the terminator; if the buffer is too
  // small it returns the size needed. A result of MAX_PATH or more therefore means the buffer was
  // not filled, and the path is used as given.
  return length == 0 || length >= MAX_PATH ? path : std::string(full, length);
}

// Accepts one scenario path and the options in any order. An option that lacks its value, such as
// a final "--dump", fails the i + 1 test and falls through to the refusal, because the scenario
// branch rejects anything starting with "--". A second scenario path is refused too.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dump" && i + 1 < argc) {
      options.dump = Absolute(argv[++i]);
    } else if (arg == "--plugin" && i + 1 < argc) {
      options.plugin = Absolute(argv[++i]);
    } else if (arg == "--report") {
      options.report = true;
    } else if (options.scenario.empty() && arg.rfind("--", 0) != 0) {
      options.scenario = Absolute(arg);
    } else {
      return false;
    }
  }
  if (options.plugin.empty()) options.plugin = DefaultPluginPath();
  return !options.scenario.empty();
}

// The order matters. Reset comes before BuildGame, the data folder and current directory are in
// place before the plugin loads, and the armors are counted before the first step can change them.
int Run(const Options& options) {
  const Json scenario = ReadScenarioFile(options.scenario);
  Reset();
  BuildGame(scenario);

  const std::string root = MakeScenarioDirectory();
  MaterialiseDataFolder(scenario.value("data", Json()), root);
  if (!SetCurrentDirectoryA(root.c_str())) throw ScenarioError("cannot enter " + root);

  PlayLog log;
  std::string error;
  // A failed load does not stop the run. Steps that need no plugin still play, and the error
  // reaches the dump; a query or load step throws instead.
  log.plugin = LoadPluginCopy(options.plugin, &error);
  log.pluginError = error;
  RecordArmorsBefore(log);
  PlaySteps(scenario.value("steps", Json::array()), log);

  const Json dump = DumpGame(log);
  // The dump is written before the checks, so a run that misses its expectations still leaves it
  // for inspection.
  if (!options.dump.empty()) {
    std::ofstream out(options.dump, std::ios::binary | std::ios::trunc);
    out << dump.dump(2) << "\n";
    // A file that could not be opened leaves the stream failed, so this one test after writing
    // covers that case as well.
    if (!out) throw ScenarioError("cannot write the dump " + options.dump);
  }
  if (options.report) std::cout << Report(dump, log);

  // The checks below only raise the status from 0 to 1 and never lower a 2. A plugin that did not
  // load plus one diagnostic still returns 2, with both messages printed.
  int status = 0;
  if (!log.plugin) {
    std::cerr << "the plugin did not load: " << log.pluginError << "\n";
    status = 2;
  }
  for (const Json& diagnostic : dump["diagnostics"]) {
    std::cerr << "game diagnostic: " << diagnostic.get<std::string>() << "\n";
    status = status == 0 ? 1 : status;
  }
  if (log.callingFormBroken) {
    std::cerr << "the plugin broke a calling form (see \"callingForm\" in the dump)\n";
    status = status == 0 ? 1 : status;
  }
  if (scenario.contains("expect")) {
    for (const std::string& mismatch : MatchExpectation(scenario["expect"], dump)) {
      std::cerr << "expectation not met: " << mismatch << "\n";
      status = status == 0 ? 1 : status;
    }
  }
  // Windows does not remove a directory that is a process's current one, so the run steps out of
  // it first.
  SetCurrentDirectoryA("\\");
  RemoveScenarioDirectory(root);
  std::cout.flush();
  return status;
}

}  // namespace

// Exported with C linkage so that it can be found by its plain name. Standard exceptions from the
// run end here as exit code 2 instead of leaving the DLL.
extern "C" __declspec(dllexport) int SimMain(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: SkyrimSim rmf_scenario.dll <scenario.json> [--dump out.json] [--plugin plugin.dll] [--report]\n";
    return 2;
  }
  if (!Install()) {
    std::cerr << "the simulated game could not be installed (image range or TLS block missing)\n";
    return 2;
  }
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::cerr << "scenario " << options.scenario << ": " << e.what() << "\n";
    return 2;
  }
}
