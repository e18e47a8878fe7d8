#!/usr/bin/env bash
# Long fuzzing runs of every libFuzzer target (the test command runs each only briefly).
# Usage: scripts/fuzz.sh [seconds per target, default 600]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native
build=build/native/fuzz
# The real-world files (the folder the build's RMF_SHARED_DATA_DIR names) join the seeds when present.
shared=$(sed -n 's/^RMF_SHARED_DATA_DIR:[A-Z]*=//p' build/native/CMakeCache.txt)
shared_archives="" shared_plugins=""
if [ -d "$shared" ]; then
  shared_archives=$shared/archives shared_plugins=$shared/plugins
else
  echo "no $shared (RMF_SHARED_DATA_DIR): fuzzing from the written seeds only"
fi
declare -A seeds=(
  [rmf_fuzz_archive_reader]="$build/seeds/archives $shared_archives"
  [rmf_fuzz_directives]="fuzz/corpus/directives"
  [rmf_fuzz_archive_list]="fuzz/corpus/archive_list"
  [rmf_fuzz_model_path]="fuzz/corpus/model_path"
  [rmf_fuzz_mod_file_reader]="$build/seeds/plugins $shared_plugins"
  [rmf_fuzz_mod_list]="$build/seeds/text/lists"
  [rmf_fuzz_ini_value]="$build/seeds/text/ini"
  [rmf_fuzz_text_decoding]="$build/seeds/text/lists $build/seeds/text/ini"
)
findings=0
for target in rmf_fuzz_archive_reader rmf_fuzz_directives rmf_fuzz_archive_list rmf_fuzz_model_path \
              rmf_fuzz_mod_file_reader rmf_fuzz_mod_list rmf_fuzz_ini_value rmf_fuzz_text_decoding; do
  mkdir -p "$build/corpus/$target"
  log="$build/$target.log"
  echo "== $target, ${seconds}s (log: $log; findings go to $build/$target-crash-* and the like)"
  # shellcheck disable=SC2086
  if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/$target-" \
       "$build/corpus/$target" ${seeds[$target]} >"$log" 2>&1; then
    findings=$((findings + 1))
  fi
  grep -E "^Done|ERROR|SUMMARY" "$log" || true
done
exit "$findings"
