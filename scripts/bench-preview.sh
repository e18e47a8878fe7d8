#!/usr/bin/env bash
# The preview's benchmark: the tests' good game folder with the generated 340 MB master as its
# Skyrim.esm, previewed with all three reports RMF_BENCH_PREVIEW_RUNS times (default 3), the page
# opened in headless Chromium, and --watch rounds after one changed loose file on the tests' good
# folder. Prints the machine and, for each figure, its median and range (bench/preview_bench.py).
# Nothing is asserted: docs/benchmarks.md holds the figures.
#   scripts/bench-preview.sh
#   RMF_FORCE_EMULATED_32BIT=1 scripts/bench-preview.sh   # the preview under the emulator
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
RMF_PROJECT_DIR=$PWD
. scripts/32bit-programs.sh
if ! rmf_32bit_decide; then
  echo "$RMF_32BIT_MODE: $RMF_32BIT_WHY"
  echo "the preview cannot run here" >&2
  exit 1
fi
echo "32-bit programs: $RMF_32BIT_MODE: $RMF_32BIT_WHY"

# The generated master, written once by the mod-file reader's benchmark and kept (scripts/bench.sh).
if [ ! -f "$data/large_master.esm" ]; then
  cmake --preset native-bench -B "$native" >/dev/null
  cmake --build "$native" --target rmf_mod_file_bench
  (cd "$data" && "../../$native/bench/rmf_mod_file_bench" --benchmark_filter='^$' >/dev/null)
fi
cmake --preset mingw -B "$game" -DRMF_BENCH=ON >/dev/null
cmake --build "$game" --target rmf_preview rmf_preview_game_folder
cmake/wine-run.sh "$game/tests/preview/rmf_preview_game_folder.exe" "$data/preview-games" >/dev/null
python3 bench/preview_bench.py "$data" "$data/preview-games" "$PWD/cmake/wine-run.sh" "$PWD/$game/SkyrimSim.exe" \
  "${RMF_BENCH_PREVIEW_RUNS:-3}"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
