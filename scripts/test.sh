#!/usr/bin/env bash
# Every test: the plugin inside the simulated game under Wine, and the portable code natively under
# AddressSanitizer and UndefinedBehaviorSanitizer with short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw
ctest --preset mingw
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
