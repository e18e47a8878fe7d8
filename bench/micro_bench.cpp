// Micro-benchmarks of the portable code on the setup's hot paths: archive directory listing,
// directive text, the archive-list setting, folder matching (a naive per-group substring scan
// beside the one-pass matcher), presence lookups and model path resolution.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "assets/archive_list.h"
#include "assets/archive_reader.h"
#include "assets/asset_index.h"
#include "assets/asset_path.h"
#include "assets/folder_matcher.h"
#include "bench/bench_data.h"
#include "plugin/host/literals.h"
#include "setup/directive_parser.h"
#include "setup/model_path.h"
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
    folders.push_back(GroupFolder(g, 0));
    folders.push_back(GroupFolder(g, 1));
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
    g_looseFileIndex.insert(mesh + "\\" + GroupFolder(i % 20, static_cast<int>(i / 20) % 2) + "\\armor\\loose" +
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
    std::string query = mesh + "\\" + GroupFolder(i % 20, static_cast<int>(i / 20) % 2) + "\\Armor\\" +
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
    const ResolvedModelPathView resolved = ResolveVariantModelPath(scratch, group, 0, source, 1);
    benchmark::DoNotOptimize(resolved.path.data());
  }
}
BENCHMARK(BM_ResolveVariantModelPath)->Args({0, 1})->Args({0, 0})->Args({19, 0});

}  // namespace
}  // namespace rmf::bench

BENCHMARK_MAIN();
