#!/usr/bin/env bash
# Starts three scenario runners and the in-game tests together in one Wine prefix, ROUNDS times,
# and reports every run that failed or did not end within LIMIT seconds. Run from the repository
# after a mingw build: tools/parallel-runs.sh [ROUNDS] [LIMIT]
set -uo pipefail
cd "$(dirname "$0")/../build/mingw"
rounds=${1:-20}
limit=${2:-120}
scenario=../../examples/basic.json
bad=0
for ((round = 1; round <= rounds; round++)); do
  pids=()
  for r in 1 2 3; do
    timeout "$limit" ../../cmake/wine-run.sh SkyrimSim.exe rmf_scenario.dll "$scenario" >"/tmp/rmf-par-$r.log" 2>&1 &
    pids+=($!)
  done
  timeout "$limit" ../../cmake/wine-run.sh SkyrimSim.exe rmf_wine_tests.dll >/tmp/rmf-par-tests.log 2>&1 &
  pids+=($!)
  names=(runner1 runner2 runner3 tests)
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}"
    status=$?
    if [ "$status" -ne 0 ]; then
      bad=$((bad + 1))
      echo "round $round: ${names[$i]} ended with $status$([ "$status" -eq 124 ] && echo ' (did not end in time)')"
    fi
  done
done
echo "$rounds rounds, $bad failed runs"
[ "$bad" -eq 0 ]
