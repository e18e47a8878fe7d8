#!/usr/bin/env bash
# Writes docs/preview-example.txt: the text report of the exact command the README shows, on the
# game folder the preview tests write (build/mingw/preview-games/good). Run it after a change to
# the report; a machine that runs Wine is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target rmf_preview rmf_preview_game_folder >&2
cmake/wine-run.sh build/mingw/tests/preview/rmf_preview_game_folder.exe build/mingw/preview-games
command=(scripts/preview.sh build/mingw/preview-games/good --plugins build/mingw/preview-games/good/plugins.txt
         --ini build/mingw/preview-games/good/custom.ini)
set +e
report="$("${command[@]}" 2>/dev/null)"
status=$?
set -e
if [ "$status" -ne 0 ]; then
  echo "the preview exited with $status, not 0: the test folder is meant to preview cleanly" >&2
  exit 1
fi
{
  echo "\$ ${command[*]}"
  # The setup's time differs from run to run; the rest does not.
  sed -E 's/^(  setupMilliseconds: ).*/\1(varies)/' <<<"$report"
} >docs/preview-example.txt
echo "wrote docs/preview-example.txt" >&2
