#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine (run as root), and nothing
# when it is all there already. chromium-headless-shell loads the preview's HTML page in a test.
# Where the kernel runs no 32-bit program (or with RMF_FORCE_EMULATED_32BIT=1), it then sets up
# the emulator that runs Wine's 32-bit programs instead (scripts/setup-emulator.sh).
set -euo pipefail
here="$(dirname "$0")"

packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
          wine wine32 googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev python3
          zlib1g-dev libz-mingw-w64-dev
          chromium-headless-shell)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  missing+=(wine32)
fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
exec "$here/setup-emulator.sh"
