#!/usr/bin/env bash
# Previews what the plugin makes of a real game folder: builds the plugin and the simulated game if
# needed, then runs the real DLL against the folder's mod files, loose meshes and archives under
# Wine. The report goes to stdout; --json and --html write it to files as well. Paths are taken as
# typed, relative to the folder this is started from. Exit codes: docs/preview.md.
#   scripts/preview.sh GAME_FOLDER [--plugins FILE | --profile DIR | --load-order FILE] [--ini FILE]
#                      [--json FILE] [--html FILE] [--since OLD.json] [--watch]
set -euo pipefail
usage="usage: scripts/preview.sh GAME_FOLDER [--plugins FILE | --profile DIR | --load-order FILE] [--ini FILE] [--json FILE] [--html FILE] [--since OLD.json] [--watch]"
if [ $# -lt 1 ]; then
  echo "$usage" >&2
  exit 2
fi

project="$(cd "$(dirname "$0")/.." && pwd)"
(
  cd "$project"
  scripts/install-deps.sh
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target rmf_preview
) >&2
# Run from here, so that relative paths mean what they meant to the user; the preview finds its
# DLLs beside SkyrimSim.exe.
exec "$project/cmake/wine-run.sh" "$project/build/mingw/SkyrimSim.exe" rmf_preview.dll "$@"
