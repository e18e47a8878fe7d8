#!/usr/bin/env bash
# Previews what the plugin makes of a real game folder: builds the plugin and the simulated game if
# needed, then runs the real DLL against the folder's plugin files, loose meshes and archives under
# Wine. The report goes to stdout; --json and --html write it to files as well.
#   scripts/preview.sh GAME_FOLDER [--load-order FILE] [--ini FILE] [--json FILE] [--html FILE]
set -euo pipefail
if [ $# -lt 1 ] || [ "${1#--}" != "$1" ]; then
  echo "usage: scripts/preview.sh GAME_FOLDER [--load-order FILE] [--ini FILE] [--json FILE] [--html FILE]" >&2
  exit 2
fi

# Every path as an absolute one: the preview runs from the build folder.
args=("$(realpath -m "$1")")
shift
while [ $# -gt 0 ]; do
  case "$1" in
    --load-order | --ini | --json | --html)
      [ $# -ge 2 ] || { echo "preview: $1 needs a file" >&2; exit 2; }
      args+=("$1" "$(realpath -m "$2")")
      shift 2
      ;;
    *)
      echo "preview: unknown option $1" >&2
      exit 2
      ;;
  esac
done

cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target rmf_preview >&2
cd build/mingw
exec ../../cmake/wine-run.sh SkyrimSim.exe rmf_preview.dll "${args[@]}"
