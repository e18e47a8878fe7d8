#!/usr/bin/env bash
# Benchmarks: the native micro-benchmarks (Google Benchmark, optimised build), the mod-file
# reader on a large generated master, then the plugin's setup inside the simulated game on a heavy
# generated load order. Prints the machine and the result tables. Arguments go to
# tools/gen_heavy_scenario.py (e.g. --groups 5 --armors 2000).
#   scripts/bench.sh                # everything, default sizes
#   RMF_BENCH_MICRO=0 scripts/bench.sh   # skip the micro-benchmarks and the mod-file reader
#   RMF_FORCE_EMULATED_32BIT=1 scripts/bench.sh   # the in-game part under the emulator
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh

if [ "${RMF_BENCH_MICRO:-1}" != 0 ]; then
  cmake --preset native-bench -B "$native" >/dev/null
  cmake --build "$native" --target rmf_micro_bench rmf_mod_file_bench
  echo "== native micro-benchmarks"
  "$native/bench/rmf_micro_bench" --benchmark_min_time=0.2
  # The generated master (about 340 MB) is written once into the data folder and kept.
  echo "== mod-file reader"
  (cd "$data" && "../../$native/bench/rmf_mod_file_bench" --benchmark_min_time=1 --benchmark_repetitions=3 \
     --benchmark_report_aggregates_only=true)
fi

# How the in-game part runs: under the emulator its time figures measure the emulator about as much
# as the plugin (emulated code runs several times slower, the file system stays near native speed),
# so the benchmark is told and labels them; the speed goals are then judged by the native part.
RMF_PROJECT_DIR=$PWD
. scripts/32bit-programs.sh
echo "== 32-bit programs"
if ! rmf_32bit_decide; then
  echo "$RMF_32BIT_MODE: $RMF_32BIT_WHY"
  echo "the in-game benchmark cannot run here" >&2
  exit 1
fi
echo "$RMF_32BIT_MODE: $RMF_32BIT_WHY"
mode_option=()
[ "$RMF_32BIT_MODE" = emulated ] && mode_option=(--emulated)

# The in-game benchmark lives in the cross build, beside the simulated game.
cmake --preset mingw -B "$game" -DRMF_BENCH=ON >/dev/null
cmake --build "$game" --target rmf_bench RaceMeshForge
tools/gen_heavy_scenario.py -o "$data/heavy.json" "$@"
echo "== in-game benchmark (tools/gen_heavy_scenario.py $*; 32-bit programs $RMF_32BIT_MODE)"
(cd "$game" && ../../cmake/wine-run.sh SkyrimSim.exe rmf_bench.dll "../../$data/heavy.json" "${mode_option[@]}")
