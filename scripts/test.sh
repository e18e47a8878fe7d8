#!/usr/bin/env bash
# Every test: the plugin inside the simulated game under Wine, and the portable code natively under
# AddressSanitizer and UndefinedBehaviorSanitizer with short fuzzing runs. Each half is a workflow
# preset (configure, build, test); CMake keeps a workflow to one configure preset, so there are two.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --workflow --preset mingw
scripts/runs-32bit-programs.sh 2>/dev/null ||
  echo "test.sh: the tests that run Windows programs under Wine were NOT RUN here (see the reason above);" \
       "the Windows programs were built" >&2
cmake --workflow --preset native
