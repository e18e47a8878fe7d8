#!/usr/bin/env bash
# Builds the plugin and the simulated game, then plays the bundled example inside it and prints
# what the plugin did (the full game state is written to build/mingw/demo-dump.json).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw
cd build/mingw
../../cmake/wine-run.sh SkyrimSim.exe rmf_scenario.dll ../../examples/demo.json --report --dump demo-dump.json
