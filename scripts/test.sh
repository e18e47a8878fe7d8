#!/usr/bin/env bash
# Every test: the plugin inside the simulated game under Wine, and the portable code natively under
# AddressSanitizer and UndefinedBehaviorSanitizer with short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw
ctest --preset mingw
scripts/runs-32bit-programs.sh 2>/dev/null ||
  echo "test.sh: the tests that run Windows programs under Wine were NOT RUN here (see the reason above);" \
       "the Windows programs were built" >&2
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
