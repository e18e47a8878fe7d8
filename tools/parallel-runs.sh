#!/usr/bin/env bash
# Starts three scenario runners and the in-game tests together in one Wine prefix, ROUNDS times,
# and reports every run that failed or did not end within LIMIT seconds. Run from the repository
# after a mingw build: tools/parallel-runs.sh [ROUNDS] [LIMIT]
# Logs go to build/mingw/parallel-runs/: those of the last round, and of every run that failed.
set -uo pipefail
cd "$(dirname "$0")/../build/mingw"
rounds=${1:-20}
limit=${2:-120}
scenario=../../examples/basic.json
logs=parallel-runs
rm -rf "$logs"
mkdir -p "$logs"
bad=0
for ((round = 1; round <= rounds; round++)); do
  pids=()
  for r in 1 2 3; do
    timeout "$limit" ../../cmake/wine-run.sh SkyrimSim.exe rmf_scenario.dll "$scenario" >"$logs/runner$r.log" 2>&1 &
    pids+=($!)
  done
  timeout "$limit" ../../cmake/wine-run.sh SkyrimSim.exe rmf_wine_tests.dll >"$logs/tests.log" 2>&1 &
  pids+=($!)
  names=(runner1 runner2 runner3 tests)
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}"
    status=$?
    if [ "$status" -ne 0 ]; then
      bad=$((bad + 1))
      kept="$logs/round$round-${names[$i]}.log"
      cp "$logs/${names[$i]}.log" "$kept"
      echo "round $round: ${names[$i]} ended with $status$([ "$status" -eq 124 ] && echo ' (did not end in time)'), log: build/mingw/$kept"
    fi
  done
done
echo "$rounds rounds, $bad failed runs"
[ "$bad" -eq 0 ]
