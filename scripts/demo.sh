#!/usr/bin/env bash
# Builds the plugin, the simulated game and the scenario runner (only those: the tests and
# benchmarks are left to scripts/test.sh), then plays the bundled example inside the simulated game
# and prints what the plugin did (the full game state is written to build/mingw/demo-dump.json).
# Last it writes the example game folders the README's preview example reads
# (build/mingw/preview-games), so that example works right after the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "== building the plugin and the simulated game (a few minutes the first time, seconds after)" >&2
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target RaceMeshForge SkyrimSim rmf_scenario rmf_preview_game_folder
cd build/mingw
../../cmake/wine-run.sh SkyrimSim.exe rmf_scenario.dll ../../examples/demo.json --report --dump demo-dump.json
echo "== writing the preview's example game folders (build/mingw/preview-games) for the README's preview example" >&2
../../cmake/wine-run.sh tests/preview/rmf_preview_game_folder.exe preview-games >/dev/null
