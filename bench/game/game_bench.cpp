// SkyrimSim.exe rmf_bench.dll <scenario.json> [--getisrace-calls N] [--emulated]
//
// Builds the game from a scenario (usually tools/gen_heavy_scenario.py's), then in one run:
//  - times each setup phase, calling the plugin's functions directly in the setup's order;
//  - measures the I/O floor (every archive's directory bytes read, the group folders walked once)
//    and the game's own form creation (as many addon factory calls as the setup made variants);
//  - counts the plugin's C++ heap (peak and retained) and the game memory the setup adds;
//  - times archive indexing with 1, 10 and 50 groups;
//  - times GetIsRace through the patched game address beside a bare compare-and-store;
//  - times one list pass.
// Prints one table; nothing is asserted. --emulated (scripts/bench.sh passes it when
// scripts/32bit-programs.sh chose the emulator) labels every figure as emulated and leaves out the
// ratios of plugin code to the I/O floor and the goal verdicts: see g_emulated.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/archive_reader.h"
#include "assets/asset_index.h"
#include "scenario/scenario.h"
#include "setup/build_archive_index.h"
#include "assets/loose_scan.h"
#include "bench/game/counting_new.h"
#include "host/host.h"
#include "host/literals.h"
#include "host/model_slot.h"
#include "runtime/get_is_race.h"
#include "runtime/propagation.h"
#include "runtime/sync_thread.h"
#include "setup/addon_variants.h"
#include "setup/description_directives.h"
#include "setup/detection.h"
#include "setup/directive_parser.h"
#include "setup/model_path.h"
#include "setup/model_path_pool.h"
#include "setup/race_group.h"
#include "setup/run_setup.h"
#include "setup/setup_tables.h"
#include "sim/game.h"

RMF_SIM_THISCALL_BEGIN

extern "C" bool SKSEPlugin_Load(const rmf::host::SkseInterface*) noexcept;

namespace rmf::bench {
namespace {

namespace scenario = sim::scenario;

// 32-bit programs run under an emulator (qemu-user). Emulated code runs 4 to 8 times slower than
// native code while the file system keeps near its native speed (measured on this project's
// machines: setup 3.10x of its floor emulated, 1.44x natively), so a ratio of plugin code to the
// I/O floor measures the emulator more than the plugin. Such runs keep their call counts, memory
// figures and the ratios of emulated code to emulated code, labelled; the speed goals are judged by
// the native benchmarks (bench/micro_bench.cpp).
bool g_emulated = false;

// Appended to a table's first header cell: every figure in the table was measured emulated.
const char* RunLabel() { return g_emulated ? " (emulated)" : ""; }

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

// ---- The game's work inside plugin calls is not the plugin's memory ----------------------------

// Time spent inside the game's functions that the plugin calls (heap, addon factory, casts, slots):
// the part of a phase that is the game's work, not the plugin's. Millions of calls are timed, so
// the timer reads the time-stamp counter (a few nanoseconds; the performance counter costs about
// 150 ns under Wine); ticks become seconds through the performance counter over the same span.
std::uint64_t g_gameCallTicks = 0;
std::uint64_t g_gameCalls = 0;

class GameCallTimer {
 public:
  GameCallTimer() : start_(__builtin_ia32_rdtsc()) { ++g_gameCalls; }
  ~GameCallTimer() { g_gameCallTicks += __builtin_ia32_rdtsc() - start_; }
  GameCallTimer(const GameCallTimer&) = delete;
  GameCallTimer& operator=(const GameCallTimer&) = delete;

 private:
  std::uint64_t start_;
};

// Counter ticks per second, measured over a span of the performance counter.
struct TickClock {
  double start = Now();
  std::uint64_t startTicks = __builtin_ia32_rdtsc();
  double TicksPerSecond() const { return static_cast<double>(__builtin_ia32_rdtsc() - startTicks) / (Now() - start); }
};

struct GameHeapUse {
  std::unordered_map<void*, std::uint32_t> blocks;
  std::uint64_t liveBytes = 0;
  std::uint64_t allocatedBytes = 0;
  std::uint32_t allocations = 0;
};
GameHeapUse* g_gameHeap = nullptr;

void* RMF_SIM_THISCALL CountedGameAllocate(void* heap, std::uint32_t size, std::uint32_t alignment,
                                           std::uint32_t aligned) {
  CountingPaused paused;
  GameCallTimer timer;
  void* block = sim::GameHeapAllocate(heap, size, alignment, aligned);
  if (block != nullptr) {
    g_gameHeap->blocks[block] = size;
    g_gameHeap->liveBytes += size;
    g_gameHeap->allocatedBytes += size;
    ++g_gameHeap->allocations;
  }
  return block;
}

void RMF_SIM_THISCALL CountedGameFree(void* heap, void* block, std::uint32_t unused) {
  CountingPaused paused;
  GameCallTimer timer;
  const auto found = g_gameHeap->blocks.find(block);
  if (found != g_gameHeap->blocks.end()) {
    g_gameHeap->liveBytes -= found->second;
    g_gameHeap->blocks.erase(found);
  }
  sim::GameHeapFree(heap, block, unused);
}

// A stand-in for the addon factory: slot 1 calls the game's factory with counting paused.
void* g_realAddonFactory = nullptr;
using FactorySlot = void*(RMF_SIM_THISCALL*)(void*);

void* RMF_SIM_THISCALL PausedCreateAddon(void*) {
  CountingPaused paused;
  GameCallTimer timer;
  const auto* table = *static_cast<void* const* const*>(g_realAddonFactory);
  return reinterpret_cast<FactorySlot>(table[1])(g_realAddonFactory);
}

void* g_pausedFactoryTable[4] = {nullptr, reinterpret_cast<void*>(&PausedCreateAddon), nullptr, nullptr};
struct {
  void** table = g_pausedFactoryTable;
} g_pausedFactory;

extern "C" void* __cdecl TimedDynamicCast(void* object, std::int32_t vtableOffset, std::uintptr_t sourceType,
                                          std::uintptr_t targetType, std::int32_t isReference) {
  CountingPaused paused;
  GameCallTimer timer;
  return sim::SimDynamicCast(object, vtableOffset, sourceType, targetType, isReference);
}

// The model records' slots 4 (path) and 5 (set path) and the addon's slot 1 (initialisation):
// game code the variant phase calls for every variant, timed like the calls above.
using PathSlot = const char*(RMF_SIM_THISCALL*)(void*);
using SetPathSlot = void(RMF_SIM_THISCALL*)(void*, const char*);
using InitSlot = void(RMF_SIM_THISCALL*)(void*);
PathSlot g_modelPath = nullptr;
SetPathSlot g_setModelPath = nullptr;
InitSlot g_initAddon = nullptr;

const char* RMF_SIM_THISCALL TimedModelPath(void* record) {
  CountingPaused paused;
  GameCallTimer timer;
  return g_modelPath(record);
}
void RMF_SIM_THISCALL TimedSetModelPath(void* record, const char* path) {
  CountingPaused paused;
  GameCallTimer timer;
  g_setModelPath(record, path);
}
void RMF_SIM_THISCALL TimedInitAddon(void* addon) {
  CountingPaused paused;
  GameCallTimer timer;
  g_initAddon(addon);
}

// The simulator keeps one table per kind in writable memory; every addon shares them.
void TimeAddonSlots(const sim::ArmorAddonForm& anyAddon) {
  auto** model = reinterpret_cast<void**>(reinterpret_cast<std::uintptr_t>(anyAddon.models[0].vtable));
  auto** addon = reinterpret_cast<void**>(reinterpret_cast<std::uintptr_t>(anyAddon.head.vtable));
  g_modelPath = reinterpret_cast<PathSlot>(model[4]);
  g_setModelPath = reinterpret_cast<SetPathSlot>(model[5]);
  g_initAddon = reinterpret_cast<InitSlot>(addon[1]);
  model[4] = reinterpret_cast<void*>(&TimedModelPath);
  model[5] = reinterpret_cast<void*>(&TimedSetModelPath);
  addon[1] = reinterpret_cast<void*>(&TimedInitAddon);
}

void InstallCountingHooks() {
  g_gameHeap = new GameHeapUse();
  sim::WriteJump(sim::addr::kDynamicCast, sim::CodeAddress(&TimedDynamicCast));
  sim::WriteJump(sim::addr::kHeapAllocate, sim::CodeAddress(&CountedGameAllocate));
  sim::WriteJump(sim::addr::kHeapFree, sim::CodeAddress(&CountedGameFree));
}

// ---- Phases --------------------------------------------------------------------------------

struct Phase {
  std::string name;
  double seconds = 0;
  std::size_t peakBytes = 0;         // counted C++ heap at its highest during the phase
  std::ptrdiff_t retainedBytes = 0;  // counted C++ heap after minus before
  std::size_t allocations = 0;       // counted C++ allocations during the phase
};

template <class Fn>
Phase RunPhase(const std::string& name, Fn&& fn) {
  Phase phase{name};
  const std::size_t before = CountedHeap().live;
  const std::size_t allocationsBefore = CountedHeap().allocations;
  ResetPeak();
  SetCounting(true);
  const double start = Now();
  fn();
  phase.seconds = Now() - start;
  SetCounting(false);
  phase.peakBytes = CountedHeap().peak;
  phase.retainedBytes = static_cast<std::ptrdiff_t>(CountedHeap().live) - static_cast<std::ptrdiff_t>(before);
  phase.allocations = CountedHeap().allocations - allocationsBefore;
  return phase;
}

// ---- The I/O floor: only the reads the setup cannot avoid ----------------------------------

struct FloorCount {
  std::size_t archives = 0, directoryBytes = 0, files = 0, directories = 0;
};

void ReadDirectoryBytes(const std::string& path, FloorCount& count) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::vector<std::uint8_t> bytes(kArchiveHeaderSize);
  DWORD got = 0;
  if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size()) {
    if (const auto size = ArchiveDirectorySize(bytes); size && *size < (1u << 30)) {
      bytes.resize(static_cast<std::size_t>(*size));
      const auto rest = static_cast<DWORD>(bytes.size() - kArchiveHeaderSize);
      if (ReadFile(file, bytes.data() + kArchiveHeaderSize, rest, &got, nullptr)) count.directoryBytes += bytes.size();
      ++count.archives;
    }
  }
  CloseHandle(file);
}

void WalkFolder(const std::string& folder, FloorCount& count) {
  WIN32_FIND_DATAA match;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &match);
  if (search == INVALID_HANDLE_VALUE) return;
  ++count.directories;
  do {
    if (std::strcmp(match.cFileName, ".") == 0 || std::strcmp(match.cFileName, "..") == 0) continue;
    if (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      WalkFolder(folder + "\\" + match.cFileName, count);
    } else {
      ++count.files;
    }
  } while (FindNextFileA(search, &match));
  FindClose(search);
}

std::vector<std::string> ArchivesInDataFolder() {
  std::vector<std::string> paths;
  WIN32_FIND_DATAA match;
  HANDLE search = FindFirstFileA("Data\\*.bsa", &match);
  if (search == INVALID_HANDLE_VALUE) return paths;
  do paths.push_back(std::string("Data\\") + match.cFileName);
  while (FindNextFileA(search, &match));
  FindClose(search);
  return paths;
}

// Each distinct group folder once (the default group has none).
std::vector<std::string> GroupFolderRoots() {
  std::vector<std::string> roots;
  for (const auto& [name, group] : g_raceGroups) {
    if (IsDefaultGroup(group)) continue;
    for (const std::string* folder : {&group.maleFolder, &group.femaleFolder})
      if (std::find(roots.begin(), roots.end(), "Data\\meshes\\" + *folder) == roots.end())
        roots.push_back("Data\\meshes\\" + *folder);
  }
  return roots;
}

double FloorPass(const std::vector<std::string>& archives, const std::vector<std::string>& roots, FloorCount& count) {
  count = {};
  const double start = Now();
  for (const std::string& archive : archives) ReadDirectoryBytes(archive, count);
  for (const std::string& root : roots) WalkFolder(root, count);
  return Now() - start;
}

// ---- Archive indexing against the number of groups --------------------------------------------

RaceGroupMap SyntheticGroups(std::size_t count) {
  RaceGroupMap groups;
  SeedDefaultGroup(groups);
  RaceGroup* defaultGroup = &groups.begin()->second;
  for (std::size_t g = 0; g < count; ++g) {
    char name[16], male[16], female[16];
    std::snprintf(name, sizeof name, "Group%02zu", g);
    std::snprintf(male, sizeof male, "race%02zu\\m", g);
    std::snprintf(female, sizeof female, "race%02zu\\f", g);
    groups[name] = RaceGroup{name, male, female, defaultGroup, defaultGroup, {}};
  }
  return groups;
}

struct IndexRun {
  std::size_t groups;
  double seconds;
  std::size_t keys;
};

IndexRun TimeArchiveIndex(std::size_t groupCount) {
  g_raceGroups = SyntheticGroups(groupCount);
  double best = 1e30;
  for (int attempt = 0; attempt < 3; ++attempt) {
    g_archiveIndexBuilt = false;
    g_archiveList.clear();
    g_archiveFileIndex.clear();
    const double start = Now();
    BuildArchiveIndex();
    best = std::min(best, Now() - start);
  }
  return {groupCount, best, g_archiveFileIndex.size()};
}

// ---- GetIsRace ------------------------------------------------------------------------------

using ConditionFn = bool(__cdecl*)(void*, void*, std::uint32_t, double*);

extern "C" __attribute__((noinline)) bool __cdecl BareCompareAndStore(void* subject, void* race, std::uint32_t,
                                                                      double* result) {
  *result = reinterpret_cast<sim::ConditionSubject*>(subject)->race == race ? 1.0 : 0.0;
  return true;
}

double NanosecondsPerCall(ConditionFn fn, void* subject, void* a, void* b, std::uint32_t calls) {
  double result = 0, sum = 0;
  const double start = Now();
  for (std::uint32_t i = 0; i < calls; ++i) {
    fn(subject, (i & 1) ? a : b, 0, &result);
    sum += result;
  }
  const double seconds = Now() - start;
  if (sum != calls / 2) std::fprintf(stderr, "unexpected GetIsRace answers: %f\n", sum);
  return seconds * 1e9 / calls;
}

// ---- The plugin's own work in the variant phase, without the game ----------------------------

std::size_t g_resolutionChecksum = 0;  // keeps the results alive

// Every model path resolution BuildAddonRaceVariants makes, and nothing else.
double ResolutionOnly(std::size_t& resolutions) {
  resolutions = 0;
  const double start = Now();
  ModelPathScratch scratch;
  for (const auto& [name, group] : g_raceGroups) {
    if (IsDefaultGroup(group)) continue;
    const host::DataHandler* handler = host::DataHandlerCell();
    for (std::uint32_t i = 0; i < handler->armors.count; ++i) {
      host::ArmorForm* armor = handler->armors.slots[i];
      for (std::uint32_t a = 0; armor != nullptr && a < armor->addons.count; ++a) {
        host::ArmorAddonForm* addon = armor->addons.slots[a];
        if (addon == nullptr || addon->primaryRace == nullptr || (addon->primaryRace->form.flags & 1u) == 0) continue;
        for (std::size_t k = 0; k < kModelCount; ++k) {
          const char* path = reinterpret_cast<sim::ModelRecord*>(&addon->models[k])->path;
          const Sex sex = SlotOfModel(k).sex;
          const ResolvedModelPathView resolved =
              ResolveVariantModelPath(scratch, group, sex, path != nullptr ? path : "", addon->pairedModel[sex]);
          ++resolutions;
          g_resolutionChecksum += resolved.path.size() + (resolved.reachedDefault ? 1 : 0);
        }
      }
    }
  }
  return Now() - start;
}

// ---- Report ---------------------------------------------------------------------------------

std::string Ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
  return text;
}

std::string MiB(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", bytes / (1024.0 * 1024.0));
  return text;
}

// ---- The run, section by section -----------------------------------------------------------

// Builds the scenario's game, writes its data folder, enters it and starts the game. Returns the
// folder, removed at the end of the run.
std::string BuildAndStartGame(const std::string& scenarioPath) {
  std::printf("32-bit programs: %s\n",
              g_emulated ? "emulated (every figure below is labelled; the speed goals are judged by the native "
                           "benchmarks)"
                         : "native");
  const double readStart = Now();
  scenario::Json game = scenario::ReadScenarioFile(scenarioPath);
  sim::Reset();
  scenario::BuildGame(game);
  const std::string root = scenario::MakeScenarioDirectory();
  scenario::MaterialiseDataFolder(game.value("data", scenario::Json()), root);
  game = scenario::Json();  // the document is large; the game is built
  if (!SetCurrentDirectoryA(root.c_str())) throw scenario::ScenarioError("cannot enter " + root);
  std::printf("scenario built and written in %.1f s (%s)\n", Now() - readStart, scenarioPath.c_str());

  InstallCountingHooks();
  // The benchmark times the setup of a started game, whose factory cells are filled: the copies
  // the plugin makes at load are taken after the start (the timed phases use them directly).
  sim::StartGame();
  CopyFormFactoryCells();
  g_dataHandler = host::DataHandlerCell();
  g_setupDone = true;  // as RunSetup sets it before its first step
  return root;
}

// The data folder was just written: let the file system settle (write-back of tens of thousands
// of new files slows metadata queries for a while) and warm its caches, as a game's data folder
// is when the main menu opens. Walk it until two passes agree within 20%, at most ten times.
// Returns the data folder's archives.
std::vector<std::string> SettleFileSystem() {
  FloorCount warm;
  std::vector<std::string> archives = ArchivesInDataFolder();
  double previous = FloorPass(archives, {"Data\\meshes"}, warm);
  int settlePasses = 1;
  for (; settlePasses < 10; ++settlePasses) {
    Sleep(500);
    const double pass = FloorPass(archives, {"Data\\meshes"}, warm);
    if (pass < previous * 1.2 && previous < pass * 1.2) break;
    previous = pass;
  }
  std::printf("file system settled after %d passes over the data folder (last %.0f ms)\n", settlePasses + 1,
              previous * 1e3);
  return archives;
}

// The setup's phases, each timed, and inside the variant phase the game's calls and the plugin's
// own model path resolution.
struct SetupRun {
  std::vector<Phase> phases;
  std::uint32_t heapBefore = 0;
  std::uint64_t heapBytesBefore = 0;
  std::size_t formsBefore = 0;
  std::size_t resolutions = 0;
  double resolutionSeconds = 0;
  std::size_t resolutionAllocations = 0;
  double variantGameSeconds = 0;
  std::uint64_t variantGameCalls = 0;
  double timerSeconds = 0;  // what one timer costs around an empty call
};

SetupRun TimeSetup() {
  SetupRun run;
  run.phases.push_back(RunPhase("DetectCompanionsAndFillTables", [] {
    if (!DetectCompanionsAndFillTables()) throw scenario::ScenarioError("a required companion is missing");
  }));
  g_realAddonFactory = g_armorAddonFactory;
  g_armorAddonFactory = &g_pausedFactory;
  run.heapBefore = g_gameHeap->allocations;
  run.heapBytesBefore = g_gameHeap->liveBytes;
  run.formsBefore = sim::CreatedForms().size();
  // The phases before the variants, which are timed below with their game calls counted.
  static_assert(kSetupPhases.back().name == "BuildAddonRaceVariants");
  const SetupPhase& variantPhase = kSetupPhases.back();
  for (const SetupPhase& phase : kSetupPhases)
    if (&phase != &variantPhase) run.phases.push_back(RunPhase(std::string(phase.name), phase.run));
  const std::size_t resolutionAllocationsBefore = CountedHeap().allocations;
  SetCounting(true);
  run.resolutionSeconds = ResolutionOnly(run.resolutions);
  SetCounting(false);
  run.resolutionAllocations = CountedHeap().allocations - resolutionAllocationsBefore;
  for (const void* form : sim::FormsOfKind(sim::ObjectKind::Addon)) {
    TimeAddonSlots(*static_cast<const sim::ArmorAddonForm*>(form));
    break;
  }
  g_gameCallTicks = 0;
  g_gameCalls = 0;
  const TickClock tickClock;
  run.phases.push_back(RunPhase(std::string(variantPhase.name), variantPhase.run));
  const double ticksPerSecond = tickClock.TicksPerSecond();
  run.variantGameSeconds = static_cast<double>(g_gameCallTicks) / ticksPerSecond;
  run.variantGameCalls = g_gameCalls;
  // The timers inflate the phase by about this much per game call.
  {
    const double start = Now();
    for (int i = 0; i < 1000000; ++i) GameCallTimer timer;
    run.timerSeconds = (Now() - start) / 1000000;
  }
  run.phases.push_back(RunPhase("PropagateBaseRaceData", [] { PropagateBaseRaceData(); }));
  g_armorAddonFactory = g_realAddonFactory;
  return run;
}

// What the setup left in the game, and the pool's share of the variant phase.
struct SetupResult {
  std::size_t variants = 0, variantBytes = 0, modelTextBytes = 0;
  double poolSeconds = 0;
  std::size_t poolLookups = 0;
  std::uint32_t heapAllocations = 0;
  sim::HeapStats simHeap{};
  std::uint64_t heapLiveAdded = 0;
  HeapCount afterSetup{};
  std::size_t looseKeys = 0, archiveKeys = 0;
  std::size_t setupPeak = 0;
  double setupSeconds = 0;
};

SetupResult MeasureWhatTheSetupLeft(const SetupRun& run) {
  SetupResult left;
  std::vector<std::string_view> modelTexts;
  const std::vector<sim::CreatedForm> created = sim::CreatedForms();
  for (std::size_t i = run.formsBefore; i < created.size(); ++i) {
    if (created[i].kind != sim::ObjectKind::Addon) continue;
    ++left.variants;
    left.variantBytes += sizeof(sim::ArmorAddonForm);
    for (const sim::ModelRecord& record : static_cast<const sim::ArmorAddonForm*>(created[i].form)->models) {
      if (record.path == nullptr) continue;
      modelTexts.emplace_back(record.path);
      left.modelTextBytes += modelTexts.back().size() + 1;
    }
  }
  // The pool's share of the variant phase: every text it handed over, looked up again (all are
  // pooled by now, as all but the first of each were during the phase).
  const double poolStart = Now();
  std::uintptr_t poolChecksum = 0;
  for (const std::string_view text : modelTexts)
    poolChecksum += reinterpret_cast<std::uintptr_t>(PooledModelPath(text));
  left.poolSeconds = Now() - poolStart;
  g_resolutionChecksum += poolChecksum;
  left.poolLookups = modelTexts.size();
  modelTexts = std::vector<std::string_view>();
  left.heapAllocations = g_gameHeap->allocations - run.heapBefore;
  left.simHeap = sim::GetHeapStats();  // the game's own count, since the game was built
  left.heapLiveAdded = g_gameHeap->liveBytes - run.heapBytesBefore;
  left.afterSetup = CountedHeap();
  left.looseKeys = g_looseFileIndex.size();
  left.archiveKeys = g_archiveFileIndex.size();
  for (const Phase& phase : run.phases) {
    left.setupPeak = std::max(left.setupPeak, phase.peakBytes);
    left.setupSeconds += phase.seconds;
  }
  return left;
}

struct FloorRun {
  FloorCount count;
  std::vector<std::string> roots;
  double floor = 1e30, scanRerun = 1e30, indexRerun = 1e30;
};

// The I/O floor, three times, the fastest kept, interleaved with reruns of the two I/O phases
// (both add nothing the second time), so that all three meet the same file system weather.
FloorRun TimeFloorAndIoReruns(const std::vector<std::string>& archives, std::size_t looseKeys) {
  FloorRun run;
  run.roots = GroupFolderRoots();
  const AssetKeySet archiveIndex = g_archiveFileIndex;
  for (int i = 0; i < 3; ++i) {
    run.floor = std::min(run.floor, FloorPass(archives, run.roots, run.count));
    double start = Now();
    IndexLooseFiles();
    run.scanRerun = std::min(run.scanRerun, Now() - start);
    g_archiveIndexBuilt = false;
    g_archiveList.clear();
    start = Now();
    BuildArchiveIndex();
    run.indexRerun = std::min(run.indexRerun, Now() - start);
  }
  if (g_archiveFileIndex != archiveIndex || g_looseFileIndex.size() != looseKeys)
    std::fprintf(stderr, "a rerun changed an index\n");
  return run;
}

// The game's own form creation: as many factory calls as variants, nothing else.
double TimeFormCreation(std::size_t variants) {
  const double start = Now();
  for (std::size_t i = 0; i < variants; ++i) host::CreateForm(g_armorAddonFactory);
  return Now() - start;
}

struct ListPassRun {
  std::size_t listEntries = 0;
  Phase first, again;
  std::uint32_t heapBefore = 0;  // the game heap's allocations before the first pass
  std::size_t merged = 0;
};

// One list pass over the scenario's lists, then one that finds nothing new.
ListPassRun TimeListPass() {
  ListPassRun run;
  for (host::ListForm* list : g_raceModLists)
    run.listEntries += list != nullptr ? reinterpret_cast<sim::ListForm*>(list)->entries.count : 0;
  for (host::ListForm* list : g_addonModLists)
    run.listEntries += list != nullptr ? reinterpret_cast<sim::ListForm*>(list)->entries.count : 0;
  run.heapBefore = g_gameHeap->allocations;
  run.first = RunPhase("SyncLists (first pass)", [] { SyncLists(); });
  run.again = RunPhase("SyncLists (nothing new)", [] { SyncLists(); });
  for (host::ListForm* list : g_mergedLists)
    run.merged += list != nullptr ? reinterpret_cast<sim::ListForm*>(list)->entries.count : 0;
  return run;
}

struct GetIsRaceRun {
  double gameOwn = 0, override = 0, direct = 0, bare = 0;
  bool patched = false;
};

// GetIsRace: the game's own function, then ours through the patched address, and a bare one.
GetIsRaceRun TimeGetIsRace(std::uint32_t calls) {
  GetIsRaceRun run;
  sim::SetReportFlag(false);
  sim::RaceForm* raceA = sim::CreateRace(0x00FFF001);
  sim::RaceForm* raceB = sim::CreateRace(0x00FFF002);
  sim::ConditionSubject* subject = sim::CreateConditionSubject(raceA);
  const auto viaGame = reinterpret_cast<ConditionFn>(host::fn::kGetIsRace);
  ConditionFn volatile bare = &BareCompareAndStore;
  run.gameOwn = NanosecondsPerCall(viaGame, subject, raceA, raceB, calls);
  SKSEPlugin_Load(nullptr);
  run.patched = sim::JumpTarget(host::fn::kGetIsRace) == sim::CodeAddress(&GetIsRaceOverride);
  run.override = NanosecondsPerCall(viaGame, subject, raceA, raceB, calls);
  run.direct = NanosecondsPerCall(reinterpret_cast<ConditionFn>(sim::CodeAddress(&GetIsRaceOverride)), subject, raceA,
                                  raceB, calls);
  run.bare = NanosecondsPerCall(bare, subject, raceA, raceB, calls);
  return run;
}

// Everything one run measured, for the tables.
struct Measured {
  SetupRun setup;
  SetupResult left;
  FloorRun floor;
  double factorySeconds = 0;
  ListPassRun lists;
  GetIsRaceRun getIsRace;
  std::vector<IndexRun> indexRuns;
};

void PrintSetupTable(const Measured& m) {
  std::printf(
      "\n| setup phase%s | time (ms) | plugin heap peak (MiB) | plugin heap retained (MiB) | plugin allocations |\n"
      "|---|---:|---:|---:|---:|\n",
      RunLabel());
  std::size_t setupAllocations = 0;
  for (const Phase& phase : m.setup.phases) {
    std::printf("| %s | %s | %s | %s | %zu |\n", phase.name.c_str(), Ms(phase.seconds).c_str(),
                MiB(static_cast<double>(phase.peakBytes)).c_str(),
                MiB(static_cast<double>(phase.retainedBytes)).c_str(), phase.allocations);
    setupAllocations += phase.allocations;
  }
  std::printf("| **setup total** | **%s** | %s | %s | %zu |\n", Ms(m.left.setupSeconds).c_str(),
              MiB(static_cast<double>(m.left.setupPeak)).c_str(),
              MiB(static_cast<double>(m.left.afterSetup.live)).c_str(), setupAllocations);
}

void PrintReferenceTable(const Measured& m) {
  const FloorRun& f = m.floor;
  const SetupRun& s = m.setup;
  std::printf("\n| reference%s | time (ms) | what |\n|---|---:|---|\n", RunLabel());
  std::printf(
      "| I/O floor | %s | %zu archive directories (%s MiB) read, %zu group folders walked (%zu directories, %zu files) "
      "|\n",
      Ms(f.floor).c_str(), f.count.archives, MiB(static_cast<double>(f.count.directoryBytes)).c_str(), f.roots.size(),
      f.count.directories, f.count.files);
  std::printf("| game form creation | %s | %zu addon factory calls |\n", Ms(m.factorySeconds).c_str(), m.left.variants);
  std::printf(
      "| game calls inside BuildAddonRaceVariants | %s | %llu calls: heap, addon factory, casts, model path slots, "
      "addon initialisation, each timed (the timers add about %s ms to the phase) |\n",
      Ms(s.variantGameSeconds).c_str(), static_cast<unsigned long long>(s.variantGameCalls),
      Ms(s.timerSeconds * static_cast<double>(s.variantGameCalls)).c_str());
  std::printf(
      "| model path resolution alone | %s | %zu resolutions (%.0f ns, %.2f allocations each), as "
      "BuildAddonRaceVariants makes them |\n",
      Ms(s.resolutionSeconds).c_str(), s.resolutions,
      s.resolutionSeconds * 1e9 / static_cast<double>(std::max<std::size_t>(s.resolutions, 1)),
      static_cast<double>(s.resolutionAllocations) / static_cast<double>(std::max<std::size_t>(s.resolutions, 1)));
  std::printf("| model path pool lookups alone | %s | %zu lookups of pooled texts (%.0f ns each) |\n",
              Ms(m.left.poolSeconds).c_str(), m.left.poolLookups,
              m.left.poolSeconds * 1e9 / static_cast<double>(std::max<std::size_t>(m.left.poolLookups, 1)));
  // Emulated, the floor is mostly near-native file-system time and the rest emulated code: their
  // ratio is not printed.
  const char* const noRatio = "no ratio to the floor: emulated code against near-native file I/O";
  char ratio[96];
  std::snprintf(ratio, sizeof ratio, "%.2fx of the floor", (f.scanRerun + f.indexRerun) / f.floor);
  std::printf("| IndexLooseFiles + BuildArchiveIndex, rerun | %s | best of 3, interleaved with the floor: %s |\n",
              Ms(f.scanRerun + f.indexRerun).c_str(), g_emulated ? noRatio : ratio);
  std::snprintf(ratio, sizeof ratio, "setup total is %.2fx of this",
                m.left.setupSeconds / (f.floor + m.factorySeconds));
  std::printf("| floor + form creation | %s | %s |\n", Ms(f.floor + m.factorySeconds).c_str(),
              g_emulated ? noRatio : ratio);
  std::snprintf(ratio, sizeof ratio, "setup total is %.2fx of this",
                m.left.setupSeconds / (f.floor + s.variantGameSeconds));
  std::printf("| floor + all game calls in the variant phase | %s | %s |\n", Ms(f.floor + s.variantGameSeconds).c_str(),
              g_emulated ? noRatio : ratio);
}

void PrintMemoryTables(const Measured& m) {
  const SetupResult& left = m.left;
  std::printf("\n| game memory added by the setup%s | value |\n|---|---:|\n", RunLabel());
  std::printf("| variant addons created | %zu (%s MiB of forms, %s MiB of model path text) |\n", left.variants,
              MiB(static_cast<double>(left.variantBytes)).c_str(),
              MiB(static_cast<double>(left.modelTextBytes)).c_str());
  std::printf("| game heap allocations by the plugin | %u (%s MiB allocated, %s MiB still live) |\n",
              left.heapAllocations, MiB(static_cast<double>(g_gameHeap->allocatedBytes)).c_str(),
              MiB(static_cast<double>(left.heapLiveAdded)).c_str());
  std::printf("| the game's heap statistics | %u allocations, %u frees, %u live blocks, %u bad frees |\n",
              left.simHeap.allocations, left.simHeap.frees, left.simHeap.liveBlocks, left.simHeap.badFrees);
  std::printf("| index keys | %zu loose, %zu archive |\n", left.looseKeys, left.archiveKeys);
  // Plugin memory the game may point into until the process ends.
  const ModelPathPoolStats pool = GetModelPathPoolStats();
  std::printf("\n| plugin memory kept for the game%s | value |\n|---|---:|\n", RunLabel());
  std::printf(
      "| model path pool (never freed) | %zu distinct texts for %zu handed over, %s MiB of text, %s MiB held "
      "(estimate) |\n",
      pool.texts, 4 * left.variants, MiB(static_cast<double>(pool.textBytes)).c_str(),
      MiB(static_cast<double>(pool.heldBytes)).c_str());
}

void PrintIndexTable(const std::vector<IndexRun>& indexRuns) {
  std::printf("\n| archive indexing%s | time (ms) | keys | vs 1 group |\n|---|---:|---:|---:|\n", RunLabel());
  for (const IndexRun& run : indexRuns)
    std::printf("| %zu group(s) | %s | %zu | %.2fx |\n", run.groups, Ms(run.seconds).c_str(), run.keys,
                run.seconds / indexRuns[0].seconds);
}

void PrintGetIsRaceTable(const GetIsRaceRun& run, std::uint32_t calls) {
  std::printf("\n| GetIsRace (%u calls, report flag clear)%s | ns per call |\n|---|---:|\n", calls, RunLabel());
  std::printf("| game's own function at the game address | %.2f |\n", run.gameOwn);
  std::printf("| plugin override through the patched game address%s | %.2f |\n", run.patched ? "" : " (NOT PATCHED)",
              run.override);
  std::printf("| plugin override called directly | %.2f |\n", run.direct);
  std::printf("| bare compare-and-store function | %.2f |\n", run.bare);
}

void PrintListPassTable(const ListPassRun& run) {
  std::printf(
      "\n| list pass (14 lists; %zu source entries)%s | time (ms) | plugin heap peak (MiB) | game heap allocations "
      "|\n|---|---:|---:|---:|\n",
      run.listEntries, RunLabel());
  std::printf("| first pass (%zu merged entries) | %s | %s | %u |\n", run.merged, Ms(run.first.seconds).c_str(),
              MiB(static_cast<double>(run.first.peakBytes)).c_str(), g_gameHeap->allocations - run.heapBefore);
  std::printf("| second pass, nothing new | %s | %s | |\n", Ms(run.again.seconds).c_str(),
              MiB(static_cast<double>(run.again.peakBytes)).c_str());
}

// Each goal beside what this run measured.
void PrintGoals(const Measured& m) {
  struct Goal {
    const char* name;
    double measured;
    double target;
    const char* unit;
  };
  const Goal goals[] = {
      {"setup / (I/O floor + game form creation)", m.left.setupSeconds / (m.floor.floor + m.factorySeconds), 2.0, "x"},
      {"list pass, first", m.lists.first.seconds * 1e3, 10.0, " ms"},
      {"list pass, nothing new", m.lists.again.seconds * 1e3, 10.0, " ms"},
      {"archive indexing, 50 groups / 1 group", m.indexRuns.back().seconds / m.indexRuns.front().seconds, 1.5, "x"},
      {"GetIsRace through the patch / bare function", m.getIsRace.override / m.getIsRace.bare, 1.3, "x"},
  };
  if (g_emulated) {
    // Only the ratios of emulated code to emulated code; the setup's ratio to its floor is left out
    // (see g_emulated), and no verdict is given.
    std::printf(
        "\nthe speed goals are judged by the native benchmarks (bench/micro_bench.cpp, docs/benchmarks.md); this "
        "run's figures for them:\n");
    std::printf("\n| goal's figure (emulated) | measured | native target |\n|---|---:|---:|\n");
    for (const Goal& goal : goals) {
      if (&goal == &goals[0]) continue;
      std::printf("| %s | %.2f%s | <= %.2f%s |\n", goal.name, goal.measured, goal.unit, goal.target, goal.unit);
    }
  } else {
    std::printf("\n| goal | measured | target | met |\n|---|---:|---:|---|\n");
    for (const Goal& goal : goals)
      std::printf("| %s | %.2f%s | <= %.2f%s | %s |\n", goal.name, goal.measured, goal.unit, goal.target, goal.unit,
                  goal.measured <= goal.target ? "yes" : "no");
  }
}

int Run(const std::string& scenarioPath, std::uint32_t getIsRaceCalls) {
  const std::string root = BuildAndStartGame(scenarioPath);
  const std::vector<std::string> archives = SettleFileSystem();
  Measured m;
  m.setup = TimeSetup();
  m.left = MeasureWhatTheSetupLeft(m.setup);
  m.floor = TimeFloorAndIoReruns(archives, m.left.looseKeys);
  m.factorySeconds = TimeFormCreation(m.left.variants);
  m.lists = TimeListPass();
  m.getIsRace = TimeGetIsRace(getIsRaceCalls);
  // Archive indexing against the number of groups (the groups are replaced: last).
  for (std::size_t groups : {1u, 10u, 50u}) m.indexRuns.push_back(TimeArchiveIndex(groups));

  PrintSetupTable(m);
  PrintReferenceTable(m);
  PrintMemoryTables(m);
  PrintIndexTable(m.indexRuns);
  PrintGetIsRaceTable(m.getIsRace, getIsRaceCalls);
  PrintListPassTable(m.lists);
  PrintGoals(m);
  std::printf("\ndiagnostics: %zu\n", sim::Diagnostics().size());
  std::fflush(stdout);

  SetCurrentDirectoryA("\\");
  scenario::RemoveScenarioDirectory(root);
  return sim::Diagnostics().empty() && m.getIsRace.patched ? 0 : 1;
}

}  // namespace
}  // namespace rmf::bench

extern "C" __declspec(dllexport) int SimMain(int argc, char** argv) {
  std::string scenarioPath;
  std::uint32_t calls = 20000000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--getisrace-calls" && i + 1 < argc) {
      calls = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (arg == "--emulated") {
      rmf::bench::g_emulated = true;
    } else {
      scenarioPath = arg;
    }
  }
  if (scenarioPath.empty()) {
    std::fprintf(stderr, "usage: SkyrimSim rmf_bench.dll <scenario.json> [--getisrace-calls N] [--emulated]\n");
    return 2;
  }
  if (!rmf::sim::Install()) {
    std::fprintf(stderr, "the simulated game could not be installed\n");
    return 2;
  }
  // Hundreds of thousands of objects: more mappings than a process may hold with a page each.
  rmf::sim::SetPageHeap(false);
  try {
    return rmf::bench::Run(scenarioPath, calls);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark: %s\n", e.what());
    return 2;
  }
}

RMF_SIM_THISCALL_END
