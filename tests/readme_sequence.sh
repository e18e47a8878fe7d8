#!/usr/bin/env bash
# The README's commands in the order a newcomer types them, in a fresh copy of the project's files
# (so a fresh build folder): the main job's command, then the preview example. Each command is
# taken from the README itself, so the test follows the README wherever it changes.
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd)"
copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
# The files the project tracks, as they are in the work tree now (what a clone of this state holds).
(cd "$project" && git ls-files -z | xargs -0 cp --parents -t "$copy")
cd "$copy"
demo="$(sed -n '/^```sh/,/^```/{s/^\(scripts\/demo\.sh\) .*# main job.*/\1/p}' README.md)"
example="$(grep -o '`scripts/preview\.sh build/mingw/preview-games/good[^`]*`' README.md | head -1 | tr -d '`')"
if [ -z "$demo" ] || [ -z "$example" ]; then
  echo "readme_sequence: the README shows no main job command or no preview example" >&2
  exit 1
fi
echo "== $demo"
if ! $demo > demo.log 2>&1; then
  tail -20 demo.log >&2
  echo "readme_sequence: '$demo' failed in a fresh copy" >&2
  exit 1
fi
echo "== $example"
set +e
$example > preview.log 2> preview.err
status=$?
set -e
if [ "$status" -ne 0 ]; then
  tail -20 preview.err >&2
  echo "readme_sequence: '$example' exited with $status after the demo alone" >&2
  exit 1
fi
grep -q "RaceMeshForge preview of" preview.log || { echo "readme_sequence: the example printed no report" >&2; exit 1; }
echo "readme_sequence: the demo, then the preview example, both succeeded in a fresh copy"
