#!/usr/bin/env bash
# Makes a release in dist/ from the commit in the work tree:
#   RaceMeshForge-<version>.zip          for players: its root is the game's Data folder (mod managers)
#   RaceMeshForge-preview-<version>.zip  for mod authors: the plugin inside the simulated game
#   SHA256SUMS                           of both
# Builds with the mingw preset and runs every test (scripts/test.sh) first. Nothing reaches dist/
# unchecked: the packaged plugin is the file the tests ran and passes their DLL checks, the preview
# plays a scenario as packaged, each archive holds exactly its files, and a clean second build in
# another directory packs the same bytes.
#   scripts/package.sh [--no-test]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

run_tests=1
case "${1:-}" in
  "") ;;
  --no-test) run_tests=0 ;;
  *)
    echo "usage: scripts/package.sh [--no-test]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh
# Archive entries carry the commit's time, so the same commit packs the same bytes.
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}"
export SOURCE_DATE_EPOCH

version=$(head -n 1 VERSION)
build=build/mingw
second=build/mingw-repro
work=build/package
player=RaceMeshForge-$version
preview=RaceMeshForge-preview-$version

# What each archive holds, one file a line: name in the archive, source (@ is the build directory),
# and how it is copied: "tested" as the tests ran it; "program" stripped (the build keeps debug
# information, which names build paths, for developers); "text" with Windows line ends and the
# release's version and companion names filled in; "file" as it is; "notices" the licence texts
# (release/notices/) of every third-party library that went into the archive's programs, found from
# their link maps and compile records (tools/third_party_notices.py fails on one without notices).
player_files=(
  "SKSE/Plugins/RaceMeshForge.dll  @/RaceMeshForge.dll         tested"
  "RaceMeshForge-README.txt        release/player-README.txt   text"
  "RaceMeshForge-LICENSE.txt       LICENSE                     text"
  "RaceMeshForge-NOTICES.txt       release/notices             notices"
)
# The preview grows here (a library that reads a real game folder is to join it). In the archive
# it sits in a folder of its own name.
preview_files=(
  "RaceMeshForge.dll    @/RaceMeshForge.dll          tested"
  "SkyrimSim.exe        @/SkyrimSim.exe              program"
  "rmf_scenario.dll     @/rmf_scenario.dll           program"
  "rmf_preview.dll      @/rmf_preview.dll            program"
  "example.json         examples/basic.json          file"
  "scenario-format.md   docs/scenario-format.md      text"
  "PREVIEW-GUIDE.txt    release/preview-guide.txt    text"
  "README.txt           release/preview-README.txt   text"
  "LICENSE.txt          LICENSE                      text"
  "NOTICES.txt          release/notices              notices"
)

fail() {
  echo "package: $*" >&2
  exit 1
}

sha256() { sha256sum "$1" | cut -d' ' -f1; }

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# The companion names are build settings: the player README names those this build looks for.
fill_text() { # source destination
  local text
  text=$(<"$1")
  text=${text//@VERSION@/"$version"}
  text=${text//@KEYWORD_COMPANION@/"$(cache_value RMF_KEYWORD_COMPANION)"}
  text=${text//@RACE_COMPANION@/"$(cache_value RMF_RACE_COMPANION)"}
  text=${text//@ADDON_COMPANION@/"$(cache_value RMF_ADDON_COMPANION)"}
  printf '%s\n' "$text" | sed 's/$/\r/' >"$2"
}

stage() { # build-directory folder file-line...
  local from=$1 into=$2 line name source how programs=()
  shift 2
  for line in "$@"; do
    read -r name source how <<<"$line"
    case $how in tested | program) programs+=("$(basename "$source")") ;; esac
  done
  for line in "$@"; do
    read -r name source how <<<"$line"
    source=${source/#@/$from}
    mkdir -p "$(dirname "$into/$name")"
    case $how in
      tested | file) cp "$source" "$into/$name" ;;
      # strip stamps the PE header with SOURCE_DATE_EPOCH: 0, as the linker leaves it.
      program) SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip -o "$into/$name" "$source" ;;
      text) fill_text "$source" "$into/$name" ;;
      notices)
        python3 tools/third_party_notices.py "$from" "$source" "$from/notices.txt" "${programs[@]}" ||
          fail "the notices for ${programs[*]} are incomplete"
        fill_text "$from/notices.txt" "$into/$name"
        ;;
      *) fail "unknown copy '$how' for $name" ;;
    esac
  done
}

pack() { # build-directory output-folder
  local out=$2
  rm -rf "$out"
  mkdir -p "$out/player" "$out/preview/$preview"
  stage "$1" "$out/player" "${player_files[@]}"
  stage "$1" "$out/preview/$preview" "${preview_files[@]}"
  python3 tools/reproducible_zip.py "$out/$player.zip" "$out/player"
  python3 tools/reproducible_zip.py "$out/$preview.zip" "$out/preview"
}

# Runs one of the build's tests with the built plugin's path replaced by another file's.
run_test_on() { # test-name file
  local command=()
  mapfile -d '' command < <(ctest --test-dir "$build" --show-only=json-v1 -R "^$1\$" | python3 -c '
import json, sys
test, = json.load(sys.stdin)["tests"]
folder = [p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"] or ["."]
for arg in folder[:1] + test["command"]:
    sys.stdout.write(arg.replace(sys.argv[1], sys.argv[2]) + "\0")' "$(realpath "$build/RaceMeshForge.dll")" "$(realpath "$2")")
  [ ${#command[@]} -gt 1 ] || fail "no test named $1"
  (cd "${command[0]}" && "${command[@]:1}") || fail "$1 fails on $2"
}

check_archive() { # archive expected-name-prefix file-line...
  local archive=$1 prefix=$2 line name source how expected listed
  shift 2
  expected=$(for line in "$@"; do
    read -r name source how <<<"$line"
    echo "$prefix$name"
  done | LC_ALL=C sort)
  listed=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$archive")
  [ "$listed" = "$expected" ] || fail "$archive holds other files than expected:
$(diff <(echo "$expected") <(echo "$listed"))"
  for line in "$@"; do
    read -r name source how <<<"$line"
    [ "$how" = tested ] || continue
    [ "$(python3 -c 'import hashlib, sys, zipfile
print(hashlib.sha256(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])).hexdigest())' "$archive" "$prefix$name")" = "$tested" ] ||
      fail "$prefix$name in $archive is not the DLL the tests ran"
  done
}

if [ "$run_tests" = 1 ]; then
  scripts/test.sh
fi
cmake --preset mingw >/dev/null
cmake --build --preset mingw
tested=$(sha256 "$build/RaceMeshForge.dll")

echo "== packing $version from $build"
pack "$build" "$work/first"
for plugin in "$work/first/player/SKSE/Plugins/RaceMeshForge.dll" "$work/first/preview/$preview/RaceMeshForge.dll"; do
  [ "$(sha256 "$plugin")" = "$tested" ] || fail "$plugin is not the DLL the tests ran"
  run_test_on plugin_dll_contents "$plugin"
  run_test_on plugin_version_resource "$plugin"
done

echo "== the preview as packaged: imports, and a scenario played with it"
for program in "$work/first/preview/$preview"/*.exe "$work/first/preview/$preview"/*.dll; do
  imports=$(i686-w64-mingw32-objdump -p "$program" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')
  echo "$(basename "$program") imports: $imports"
  # The mingw runtime is linked in statically: none of its DLLs ships or is needed.
  if grep -qiE 'libgcc|libstdc\+\+|libwinpthread' <<<"$imports"; then
    fail "$program needs a mingw runtime DLL"
  fi
done
(cd "$work/first/preview/$preview" && "$root/cmake/wine-run.sh" SkyrimSim.exe rmf_scenario.dll example.json --report) ||
  fail "the packaged preview does not play its example"
# The game folder the preview's tests write (present when the tests ran).
game="$root/$build/preview-games/good"
if [ -d "$game" ]; then
  (cd "$work/first/preview/$preview" &&
    "$root/cmake/wine-run.sh" SkyrimSim.exe rmf_preview.dll "$game" --plugins "$game/plugins.txt" --ini "$game/custom.ini" >/dev/null) ||
    fail "the packaged preview does not preview the tests' game folder"
fi

check_archive "$work/first/$player.zip" "" "${player_files[@]}"
check_archive "$work/first/$preview.zip" "$preview/" "${preview_files[@]}"

echo "== reproducible: a clean build in $second packs the same bytes"
rm -rf "$second"
cmake --preset mingw -B "$second" -DRMF_ADDON_COMPANION="$(cache_value RMF_ADDON_COMPANION)" \
  -DRMF_KEYWORD_COMPANION="$(cache_value RMF_KEYWORD_COMPANION)" -DRMF_RACE_COMPANION="$(cache_value RMF_RACE_COMPANION)" \
  -DRMF_FAMILY_PREFIX="$(cache_value RMF_FAMILY_PREFIX)" >/dev/null
cmake --build "$second" --target RaceMeshForge SkyrimSim rmf_scenario rmf_preview
pack "$second" "$work/second"
[ "$(sha256 "$second/RaceMeshForge.dll")" = "$tested" ] || fail "RaceMeshForge.dll differs between $build and $second"
echo "RaceMeshForge.dll: $tested in both builds"
for file in "$player.zip" "$preview.zip"; do
  first=$(sha256 "$work/first/$file")
  [ "$first" = "$(sha256 "$work/second/$file")" ] || fail "$file differs between $build and $second"
  echo "$file: $first in both builds"
done

mkdir -p dist
cp "$work/first/$player.zip" "$work/first/$preview.zip" dist/
(cd dist && sha256sum "$player.zip" "$preview.zip" >SHA256SUMS)
echo "== dist/"
cat dist/SHA256SUMS
