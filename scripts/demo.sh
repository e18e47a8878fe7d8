#!/usr/bin/env bash
# Builds the plugin and the simulated game, then plays the bundled example inside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw
cmake/wine-run.sh build/mingw/sim/SkyrimSim.exe build/mingw/sim/rmf_scenario.dll examples/demo.json \
  --plugin build/mingw/RaceMeshForge.dll --dump build/mingw/demo-dump.json --report
