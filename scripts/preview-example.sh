#!/usr/bin/env bash
# docs/preview-example.txt is the text report of the exact command the README shows, on the game
# folder the preview tests write (build/mingw/preview-games/good).
#   scripts/preview-example.sh           builds what is needed, runs the command, writes the file
#   scripts/preview-example.sh --check   runs the command on what is built and fails when the
#                                        file, the README or the report differ (the ctest
#                                        preview_example runs this)
# What differs between machines and runs is masked: the project's folder as Wine names it, and the
# setup's time.
set -euo pipefail
cd "$(dirname "$0")/.."
check=
[ "${1:-}" = --check ] && check=1
games=build/mingw/preview-games/good
command=(scripts/preview.sh "$games" --plugins "$games/plugins.txt" --ini "$games/custom.ini")
file=docs/preview-example.txt

if [ -z "$check" ]; then
  scripts/install-deps.sh
  cmake --preset mingw >/dev/null
  cmake --build --preset mingw --target rmf_preview rmf_preview_game_folder >&2
  cmake/wine-run.sh build/mingw/tests/preview/rmf_preview_game_folder.exe build/mingw/preview-games
fi
readme_line="scripts/preview.sh $games --plugins $games/plugins.txt --ini $games/custom.ini"
if ! grep -qF "\`$readme_line\`" README.md; then
  echo "preview-example: the README does not show the command \`$readme_line\`" >&2
  exit 1
fi

# What scripts/preview.sh runs once its programs are built.
set +e
report="$(cmake/wine-run.sh build/mingw/SkyrimSim.exe rmf_preview.dll "${command[@]:1}" 2>/dev/null)"
status=$?
set -e
if [ "$status" -ne 0 ]; then
  echo "preview-example: the preview exited with $status, not 0: the test folder is meant to preview cleanly" >&2
  exit 1
fi
# Wine names the project's folder through its drive Z:, with backslashes.
project=$(pwd)
wine_project="Z:${project//\//\\}\\"
masked=${report//"$wine_project"/'Z:\...\'}
expected="$(
  echo "\$ ${command[*]}"
  sed -E 's/^(  setup time \(ms\) \| ).*/\1(varies)/' <<<"$masked"
)"
if [ -z "$check" ]; then
  printf '%s\n' "$expected" >"$file"
  echo "wrote $file" >&2
  exit 0
fi
if ! diff -u "$file" <(printf '%s\n' "$expected"); then
  echo "preview-example: $file is not what the README's command prints now: scripts/preview-example.sh writes it anew" >&2
  exit 1
fi
echo "preview-example: $file is what the README's command prints"
