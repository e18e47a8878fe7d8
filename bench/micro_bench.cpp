// Micro-benchmarks of the portable code on the setup's hot paths: archive directory listing,
// directive text, the archive-list setting, folder matching (a naive per-group substring scan
// beside the one-pass matcher), presence lookups and model path resolution; then the compute
// phases on the heavy load order (bench/heavy_load_order.h): every model path resolution of the
// variant phase, the model path pool, building both index halves, and the list pass's merge.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assets/archive_list.h"
#include "assets/archive_reader.h"
#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "assets/folder_matcher.h"
#include "assets/loose_scan.h"
#include "bench/bench_data.h"
#include "bench/heavy_load_order.h"
#include "host/literals.h"
#include "host/model_slot.h"
#include "runtime/list_merge.h"
#include "setup/directive_parser.h"
#include "setup/model_path.h"
#include "setup/model_path_pool.h"
#include "setup/race_group.h"

namespace rmf::bench {
namespace {

// The parser only stores what the lookup returns: one address, never dereferenced, for every race.
host::RaceForm* FakeRace(std::uint32_t) {
  static char race;
  return reinterpret_cast<host::RaceForm*>(&race);
}

void BM_ListArchiveDirectory(benchmark::State& state) {
  const auto entryCount = static_cast<std::size_t>(state.range(0));
  const std::vector<std::uint8_t> bytes = testsupport::WriteArchive(ArchiveFolders(entryCount, 20));
  for (auto _ : state) {
    ArchiveListing listing = ListArchiveDirectory(bytes);
    benchmark::DoNotOptimize(listing.entries.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entryCount));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ListArchiveDirectory)->Arg(600)->Arg(6000)->Arg(60000);

void BM_ParseDirectiveText(benchmark::State& state) {
  const auto groupCount = static_cast<std::size_t>(state.range(0));
  const auto padding = static_cast<std::size_t>(state.range(1));
  const std::string description = Description(groupCount, padding);
  for (auto _ : state) {
    RaceGroupMap groups;
    ParseDirectiveText(description, 2, FakeRace, groups);
    benchmark::DoNotOptimize(groups.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * description.size()));
}
BENCHMARK(BM_ParseDirectiveText)->Args({1, 400})->Args({20, 400})->Args({200, 400})->Args({20, 1 << 20});

void BM_SplitArchiveList(benchmark::State& state) {
  std::string value;
  for (int i = 0; i < state.range(0); ++i)
    value += (i ? ", " : "") + std::string("Skyrim - Archive") + std::to_string(i) + ".bsa";
  for (auto _ : state) {
    std::vector<std::string> paths = SplitArchiveList(value);
    benchmark::DoNotOptimize(paths.data());
  }
}
BENCHMARK(BM_SplitArchiveList)->Arg(8)->Arg(100);

// The folders of `groupCount` groups, both sexes, as the archive index matches them.
std::vector<std::string> Folders(std::size_t groupCount) {
  std::vector<std::string> folders;
  for (std::size_t g = 0; g < groupCount; ++g) {
    folders.push_back(GroupFolder(g, kMale));
    folders.push_back(GroupFolder(g, kFemale));
  }
  return folders;
}

constexpr std::size_t kMatchEntries = 10000;

// The reference: every group's two folders searched in every entry.
void BM_FolderMatchNaive(benchmark::State& state) {
  const std::vector<std::string> folders = Folders(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string> entries = ArchiveEntries(kMatchEntries, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t matched = 0;
    for (const std::string& entry : entries) {
      for (const std::string& folder : folders) {
        if (entry.find(folder) != std::string::npos) {
          ++matched;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries.size()));
}
BENCHMARK(BM_FolderMatchNaive)->Arg(1)->Arg(10)->Arg(20)->Arg(50);

void BM_FolderMatcher(benchmark::State& state) {
  const std::vector<std::string> folders = Folders(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string_view> views(folders.begin(), folders.end());
  const FolderMatcher matcher = BuildFolderMatcher(views);
  const std::vector<std::string> entries = ArchiveEntries(kMatchEntries, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t matched = 0;
    for (const std::string& entry : entries) matched += ContainsAnyFolder(matcher, entry) ? 1 : 0;
    benchmark::DoNotOptimize(matched);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries.size()));
}
BENCHMARK(BM_FolderMatcher)->Arg(1)->Arg(10)->Arg(20)->Arg(50);

void BM_BuildFolderMatcher(benchmark::State& state) {
  const std::vector<std::string> folders = Folders(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string_view> views(folders.begin(), folders.end());
  for (auto _ : state) benchmark::DoNotOptimize(BuildFolderMatcher(views).nodes.data());
}
BENCHMARK(BM_BuildFolderMatcher)->Arg(1)->Arg(20)->Arg(50);

// 20 groups; index halves of 20,000 loose keys and the archive keys of 60,000 entries.
void FillIndexes() {
  g_looseFileIndex.clear();
  g_archiveFileIndex.clear();
  const std::string mesh = DescrambleLiteral(lit::kMeshFolder);
  for (std::size_t i = 0; i < 20000; ++i)
    g_looseFileIndex.insert(mesh + "\\" + GroupFolder(i % 20, static_cast<Sex>(i / 20 % 2)) + "\\armor\\loose" +
                            std::to_string(i) + "\\cuirass_0.nif");
  g_raceGroups.clear();
  ParseDirectiveText(Description(20), 2, FakeRace, g_raceGroups);
  IndexArchiveEntries(ArchiveEntries(60000, 20), GroupMeshFolders(g_raceGroups));
}

// 1,000 presence questions below the group folders, hits or misses, as written or already lowered.
std::vector<std::string> PresenceQueries(bool hit, bool lowered) {
  const std::string mesh = DescrambleLiteral(lit::kMeshFolder);
  std::vector<std::string> queries;
  for (std::size_t i = 0; i < 1000; ++i) {
    std::string query = mesh + "\\" + GroupFolder(i % 20, static_cast<Sex>(i / 20 % 2)) + "\\Armor\\" +
                        (hit ? "Loose" + std::to_string(i) : "Other" + std::to_string(i)) + "\\Cuirass_0.NIF";
    if (lowered) LowerAsciiInPlace(query);
    queries.push_back(std::move(query));
  }
  return queries;
}

void BM_MeshPresent(benchmark::State& state) {
  FillIndexes();
  const std::vector<std::string> queries = PresenceQueries(state.range(0) != 0, false);
  std::size_t q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeshPresent(queries[q]));
    q = q + 1 == queries.size() ? 0 : q + 1;
  }
  state.counters["keys"] = static_cast<double>(g_looseFileIndex.size() + g_archiveFileIndex.size());
}
BENCHMARK(BM_MeshPresent)->Arg(1)->Arg(0);

// The same questions, already lowered, asked without a copy (what the model path resolver does).
void BM_MeshPresentLowered(benchmark::State& state) {
  FillIndexes();
  const std::vector<std::string> queries = PresenceQueries(state.range(0) != 0, true);
  std::size_t q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(MeshPresentLowered(queries[q]));
    q = q + 1 == queries.size() ? 0 : q + 1;
  }
}
BENCHMARK(BM_MeshPresentLowered)->Arg(1)->Arg(0);

// Group `range(0)` of the chain Group19 -> Group18 -> ... -> Group00 -> default (male side): a
// miss walks the whole chain; a hit ends in the group's own folder.
void BM_ResolveVariantModelPath(benchmark::State& state) {
  FillIndexes();
  const RaceGroup& group =
      g_raceGroups.at("Group" + std::string(state.range(0) < 10 ? "0" : "") + std::to_string(state.range(0)));
  const bool hit = state.range(1) != 0;
  const std::string source =
      hit ? "armor\\loose" + std::to_string(state.range(0)) + "\\cuirass_0.nif" : "armor\\nowhere\\cuirass_1.nif";
  ModelPathScratch scratch;  // one for the whole phase, as the setup keeps it
  for (auto _ : state) {
    const ResolvedModelPathView resolved = ResolveVariantModelPath(scratch, group, kMale, source, 1);
    benchmark::DoNotOptimize(resolved.path.data());
  }
}
BENCHMARK(BM_ResolveVariantModelPath)->Args({0, 1})->Args({0, 0})->Args({19, 0});

// ---- The heavy load order's compute phases ----------------------------------------------------

// The loose files as a directory tree in memory, listed by the scan's own walk: the scan's key
// building and index inserts without the file system.
std::map<std::string, DirectoryListing, std::less<>>& LooseTree() {
  static std::map<std::string, DirectoryListing, std::less<>> tree = [] {
    std::map<std::string, DirectoryListing, std::less<>> made;
    const std::string data = DescrambleLiteral(lit::kDataFolder);
    std::uint64_t nextIdentity = 1;
    const auto directory = [&](const std::string& path) -> DirectoryListing& {
      auto [it, added] = made.try_emplace(path);
      if (added) it->second.identity = {1, nextIdentity++};
      return it->second;
    };
    for (const std::string& file : HeavyLooseFiles()) {
      std::string parent = data;
      std::size_t start = 0;
      for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', start)) {
        const std::string name = file.substr(start, slash - start);
        DirectoryListing& listing = directory(parent);
        const std::string child = parent + "/" + name;
        if (!made.contains(child)) listing.entries.push_back({name, true, false});
        directory(child);
        parent = child;
        start = slash + 1;
      }
      directory(parent).entries.push_back({file.substr(start), false, false});
    }
    return made;
  }();
  return tree;
}

bool ListFromMemory(const std::filesystem::path& directory, std::size_t maxEntries, DirectoryListing& listing) {
  const auto found = LooseTree().find(directory.generic_string());
  if (found == LooseTree().end()) return false;
  listing.identity = found->second.identity;
  const std::size_t count = std::min(maxEntries, found->second.entries.size());
  listing.entries.assign(found->second.entries.begin(),
                         found->second.entries.begin() + static_cast<std::ptrdiff_t>(count));
  return true;
}

bool OneVolume(const std::filesystem::path&, std::uint64_t& volume) {
  volume = 1;
  return true;
}

void ParseHeavyGroups() {
  g_raceGroups.clear();
  ParseDirectiveText(HeavyDescription(), 2, FakeRace, g_raceGroups);
}

// The loose half of the index, anew: the scan of the group folders from memory.
void IndexHeavyLooseFiles(const std::vector<std::string>& folders) {
  g_looseFileIndex.clear();
  ScanLooseFiles(folders, kLooseScanEntryBudget, &ListFromMemory, &OneVolume);
}

// The archive half, anew: every archive's entries matched against the group folders, the matcher
// carried from one archive to the next as BuildArchiveIndex carries it.
void IndexHeavyArchives(const std::vector<std::string>& folders,
                        const std::vector<std::vector<std::string>>& archives) {
  g_archiveFileIndex.clear();
  GroupFolderMatcher matcher;
  for (const std::vector<std::string>& archive : archives) IndexArchiveEntries(archive, folders, matcher);
}

// The loose half of the index: the scan of the 40 group folders (20,000 files) from memory.
void BM_HeavyLooseIndex(benchmark::State& state) {
  ParseHeavyGroups();
  const std::vector<std::string> folders = GroupMeshFolders(g_raceGroups);
  LooseTree();
  for (auto _ : state) {
    IndexHeavyLooseFiles(folders);
    benchmark::DoNotOptimize(g_looseFileIndex.size());
  }
  state.counters["keys"] = static_cast<double>(g_looseFileIndex.size());
}
BENCHMARK(BM_HeavyLooseIndex)->Unit(benchmark::kMillisecond);

// The archive half: 100 archives' mesh entries matched against the group folders. range(0) 0: the heavy
// load order's 20 groups; otherwise that many groups of one folder per sex (the in-game
// benchmark's 1, 10 and 50 groups over the same archives).
void BM_HeavyArchiveIndex(benchmark::State& state) {
  g_raceGroups.clear();
  if (state.range(0) == 0) {
    ParseHeavyGroups();
  } else {
    ParseDirectiveText(Description(static_cast<std::size_t>(state.range(0))), 2, FakeRace, g_raceGroups);
  }
  const std::vector<std::string> folders = GroupMeshFolders(g_raceGroups);
  const std::vector<std::vector<std::string>> archives = HeavyArchiveEntries();
  std::size_t entries = 0;
  for (const auto& archive : archives) entries += archive.size();
  for (auto _ : state) {
    IndexHeavyArchives(folders, archives);
    benchmark::DoNotOptimize(g_archiveFileIndex.size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries));
  state.counters["keys"] = static_cast<double>(g_archiveFileIndex.size());
}
BENCHMARK(BM_HeavyArchiveIndex)->Arg(0)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// Both halves filled once, as the variant phase finds them.
void FillHeavyIndexes() {
  ParseHeavyGroups();
  const std::vector<std::string> folders = GroupMeshFolders(g_raceGroups);
  IndexHeavyLooseFiles(folders);
  IndexHeavyArchives(folders, HeavyArchiveEntries());
}

// Every resolution of the variant phase: each of the 20 groups for each of the 30,000 eligible
// addons' four models (2,400,000), with one scratch, as BuildAddonRaceVariants makes them.
// `visit` sees each resolved path.
template <class Visit>
std::size_t ResolveHeavyPhase(const std::vector<HeavyAddon>& addons, ModelPathScratch& scratch, Visit&& visit) {
  std::size_t resolutions = 0;
  for (const auto& [name, group] : g_raceGroups) {
    if (IsDefaultGroup(group)) continue;
    for (const HeavyAddon& addon : addons) {
      for (std::size_t k = 0; k < kModelCount; ++k) {
        const Sex sex = SlotOfModel(k).sex;
        visit(ResolveVariantModelPath(scratch, group, sex, addon.models[k], addon.paired[sex]));
        ++resolutions;
      }
    }
  }
  return resolutions;
}

void BM_HeavyModelPathResolution(benchmark::State& state) {
  FillHeavyIndexes();
  const std::vector<HeavyAddon> addons = HeavyAddons();
  ModelPathScratch scratch;
  std::size_t resolutions = 0, reachedDefault = 0;
  for (auto _ : state) {
    reachedDefault = 0;
    resolutions = ResolveHeavyPhase(addons, scratch, [&](const ResolvedModelPathView& resolved) {
      benchmark::DoNotOptimize(resolved.path.data());
      reachedDefault += resolved.reachedDefault ? 1 : 0;
    });
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * resolutions));
  state.counters["resolutions"] = static_cast<double>(resolutions);
  state.counters["ns_each"] = benchmark::Counter(static_cast<double>(state.iterations() * resolutions),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["reached_default"] = static_cast<double>(reachedDefault);
}
BENCHMARK(BM_HeavyModelPathResolution)->Unit(benchmark::kMillisecond);

// The phase's pool share: the phase pools each source addon's four paths, then every resolved
// text it hands over (all but the first of each are pooled by then), so this looks up the
// 2,400,000 texts of one phase in a pool that holds them.
void BM_HeavyModelPathPoolLookups(benchmark::State& state) {
  FillHeavyIndexes();
  const std::vector<HeavyAddon> addons = HeavyAddons();
  for (const HeavyAddon& addon : addons)
    for (const std::string& model : addon.models) PooledModelPath(model);
  ModelPathScratch scratch;
  std::vector<std::string_view> texts;
  ResolveHeavyPhase(addons, scratch, [&](const ResolvedModelPathView& resolved) {
    texts.push_back(PooledModelPath(resolved.path));  // the pool's copy outlives the scratch
  });
  for (auto _ : state)
    for (const std::string_view text : texts) benchmark::DoNotOptimize(PooledModelPath(text));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
  state.counters["lookups"] = static_cast<double>(texts.size());
  state.counters["ns_each"] = benchmark::Counter(static_cast<double>(state.iterations() * texts.size()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["distinct_texts"] = static_cast<double>(GetModelPathPoolStats().texts);
}
BENCHMARK(BM_HeavyModelPathPoolLookups)->Unit(benchmark::kMillisecond);

// Texts the pool has not seen: a copy into its blocks and a new lookup node each. The pool never
// frees, so the iterations are fixed (20 x 10,000 texts of about 40 bytes).
void BM_ModelPathPoolNewTexts(benchmark::State& state) {
  std::size_t next = 0;
  std::vector<std::string> texts(10000);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::string& text : texts) text = "armor\\new\\set" + std::to_string(next++) + "\\cuirass_f_0.nif";
    state.ResumeTiming();
    for (const std::string& text : texts) benchmark::DoNotOptimize(PooledModelPath(text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_ModelPathPoolNewTexts)->Iterations(20)->Unit(benchmark::kMicrosecond);

// ---- The list pass's merge: 14 merged lists, each from a race and an addon list of 2,000 ----------

host::Form* PoolForm(std::size_t n) {
  static std::vector<char> forms(2 * kHeavyListEntries);
  return reinterpret_cast<host::Form*>(&forms[n]);
}

bool AppendToVector(void* list, host::Form* entry) {
  static_cast<std::vector<host::Form*>*>(list)->push_back(entry);
  return true;
}

struct ListPassState {
  std::vector<std::vector<host::Form*>> race, addon, merged;
  std::vector<MergedListMemo> memos;
  std::vector<host::Form*> snapshot;
};

ListPassState MakeListPassState() {
  const HeavyLists lists = MakeHeavyLists();
  ListPassState pass;
  const auto forms = [](const std::vector<std::size_t>& numbers) {
    std::vector<host::Form*> made;
    for (std::size_t n : numbers) made.push_back(PoolForm(n));
    return made;
  };
  for (std::size_t i = 0; i < lists.race.size(); ++i) {
    pass.race.push_back(forms(lists.race[i]));
    pass.addon.push_back(forms(lists.addon[i]));
  }
  pass.merged.resize(lists.race.size());
  return pass;
}

// The merge of one pass as the background pass makes it; the sources' snapshots are copies of
// in-memory arrays (the game's are guarded copies).
void MergeListPass(ListPassState& pass) {
  for (std::size_t i = 0; i < pass.merged.size(); ++i) {
    std::vector<host::Form*>& merged = pass.merged[i];
    const MergeTarget target{&merged, &AppendToVector};
    MergedListMemo& memo =
        MemoOfMergedList(pass.memos, i, &merged, merged.data(), static_cast<std::uint32_t>(merged.size()));
    pass.snapshot.assign(pass.race[i].begin(), pass.race[i].end());
    MergeOwnEntries(memo, memo.raceSource, target, pass.snapshot);
    pass.snapshot.assign(pass.addon[i].begin(), pass.addon[i].end());
    MergeOwnEntries(memo, memo.addonSource, target, pass.snapshot);
  }
}

std::size_t MergedEntries(const ListPassState& pass) {
  std::size_t total = 0;
  for (const auto& merged : pass.merged) total += merged.size();
  return total;
}

// range(0) 1: a first pass into empty merged lists (42,000 entries merged); 0: a pass that finds
// nothing new after one that merged everything.
void BM_ListPassMerge(benchmark::State& state) {
  const bool first = state.range(0) != 0;
  ListPassState pass = MakeListPassState();
  if (!first) MergeListPass(pass);
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      pass.memos.clear();
      for (auto& merged : pass.merged) merged = std::vector<host::Form*>();
      state.ResumeTiming();
    }
    MergeListPass(pass);
  }
  state.counters["merged_entries"] = static_cast<double>(MergedEntries(pass));
}
BENCHMARK(BM_ListPassMerge)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rmf::bench

BENCHMARK_MAIN();
