// Throughput of the mod-file reader on a large generated master (written into the working
// directory on the first run; RMF_BENCH_PLUGIN names another path). Each reading is set beside
// the I/O it cannot avoid: the whole file read in large pieces, and the needed groups alone. The
// benchmarks that read the file run twice: with the file in the page cache, and "cold", with this
// one file's pages dropped from the cache before each iteration (nothing else on the machine is
// touched).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "bench/large_master.h"
#include "mod_files/mod_file_reader.h"

namespace rmf::bench {
namespace {

std::filesystem::path g_path;
LargeMasterFacts g_facts;

mod_files::ReadScope ScopeOf(const benchmark::State& state) {
  return state.range(0) == 0 ? mod_files::ReadScope::kNeededGroups : mod_files::ReadScope::kEveryGroup;
}

// Drops the file's pages from the page cache, so that the next read comes from the disk.
void Evict() {
  const int fd = ::open(g_path.c_str(), O_RDONLY);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Called at the start of each iteration: drops the cache outside the timed part when asked to.
void Prepare(benchmark::State& state, bool cold) {
  if (!cold) return;
  state.PauseTiming();
  Evict();
  state.ResumeTiming();
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_facts.fileSize));
}

void BM_ReadModFile(benchmark::State& state) {
  for (auto _ : state) {
    Prepare(state, state.range(1) != 0);
    const mod_files::ModFileContents contents = mod_files::ReadModFile(g_path, ScopeOf(state));
    if (contents.damage) state.SkipWithError(mod_files::DescribeProblem(*contents.damage).c_str());
    benchmark::DoNotOptimize(contents.records.armorAddons.data());
  }
  Report(state);
}
BENCHMARK(BM_ReadModFile)
    ->ArgNames({"everyGroup", "cold"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with the file already in memory: the reader's own cost, without I/O.
void BM_ReadPluginBytes(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(g_facts.fileSize);
  std::ifstream(g_path, std::ios::binary)
      .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    const mod_files::ModFileContents contents = mod_files::ReadModFileBytes(bytes, "large.esm", ScopeOf(state));
    if (contents.damage) state.SkipWithError(mod_files::DescribeProblem(*contents.damage).c_str());
    benchmark::DoNotOptimize(contents.records.armorAddons.data());
  }
  Report(state);
}
BENCHMARK(BM_ReadPluginBytes)->ArgName("everyGroup")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// I/O floors: every byte of the file in 1 MiB reads; the needed groups alone, each in one read
// after a seek.
void BM_IoWholeFile(benchmark::State& state) {
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    Prepare(state, state.range(0) != 0);
    std::ifstream in(g_path, std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  Report(state);
}
BENCHMARK(BM_IoWholeFile)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IoNeededGroups(benchmark::State& state) {
  std::vector<char> buffer;
  for (auto _ : state) {
    Prepare(state, state.range(0) != 0);
    std::ifstream in(g_path, std::ios::binary);
    for (const auto& [offset, size] : g_facts.neededGroups) {
      buffer.resize(size);
      in.seekg(static_cast<std::streamoff>(offset));
      in.read(buffer.data(), static_cast<std::streamsize>(size));
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  Report(state);
}
BENCHMARK(BM_IoNeededGroups)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace rmf::bench

int main(int argc, char** argv) {
  using namespace rmf::bench;
  const char* path = std::getenv("RMF_BENCH_PLUGIN");
  g_path = path != nullptr ? path : "large_master.esm";
  g_facts = WriteLargeMaster(g_path);
  std::printf("%s: %.1f MB, of which %.2f MB in %zu top-level groups the reader needs\n", g_path.string().c_str(),
              static_cast<double>(g_facts.fileSize) / 1e6, static_cast<double>(g_facts.neededGroupBytes) / 1e6,
              g_facts.neededGroups.size());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
