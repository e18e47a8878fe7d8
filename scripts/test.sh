#!/usr/bin/env bash
# Every test: the plugin inside the simulated game under Wine, and the portable code natively under
# AddressSanitizer and UndefinedBehaviorSanitizer with short fuzzing runs. Each half is a workflow
# preset (configure, build, test); CMake keeps a workflow to one configure preset, so there are two.
# The Windows side runs natively or emulated (scripts/32bit-programs.sh); where it can run neither
# way the command fails with the reason. RMF_SKIP_WINDOWS_TESTS=1 (for a developer; CI never sets
# it) skips the Windows-side tests instead, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
skip=
if [ "${RMF_SKIP_WINDOWS_TESTS:-0}" = 1 ]; then
  skip=1
elif ! how=$(scripts/32bit-programs.sh); then
  echo "test.sh: the Windows side cannot run here, so the tests cannot pass: $how" >&2
  exit 1
fi
loud_skip() {
  echo "test.sh: ********************************************************************************" >&2
  echo "test.sh: RMF_SKIP_WINDOWS_TESTS=1: the DLL, the simulated game, the scenarios and the preview" >&2
  echo "test.sh: were built but NOT RUN; ctest lists their tests as not run. This run proves none of them." >&2
  echo "test.sh: ********************************************************************************" >&2
}
if [ -n "$skip" ]; then loud_skip; else echo "test.sh: 32-bit programs here: $how" >&2; fi
cmake --workflow --preset mingw
cmake --workflow --preset native
[ -z "$skip" ] || loud_skip
