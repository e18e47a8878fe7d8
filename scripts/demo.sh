#!/usr/bin/env bash
# Builds the plugin, the simulated game and the scenario runner (only those: the tests and
# benchmarks are left to scripts/test.sh), then plays the bundled example inside the simulated game
# and prints what the plugin did (the full game state is written to build/mingw/demo-dump.json).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "== building the plugin and the simulated game (a few minutes the first time, seconds after)" >&2
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target RaceMeshForge SkyrimSim rmf_scenario
cd build/mingw
../../cmake/wine-run.sh SkyrimSim.exe rmf_scenario.dll ../../examples/demo.json --report --dump demo-dump.json
