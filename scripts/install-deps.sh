#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian machine (run as root), and nothing
# when it is all there already. chromium-headless-shell loads the preview's HTML page in a test.
set -euo pipefail

packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
          wine wine32 googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev python3
          zlib1g-dev libz-mingw-w64-dev
          chromium-headless-shell)

# Wine runs the 32-bit test programs in a 32-bit process. A kernel started with its 32-bit
# emulation off (seen on this project's machines: "32-bit emulation disabled" in the kernel log)
# cannot start such a process, so QEMU's user-mode emulator is registered to run them instead,
# much more slowly. Nothing changes on a machine that runs 32-bit programs itself.
runs_32bit_programs() {
  [ ! -e /lib/ld-linux.so.2 ] || /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

emulate_32bit_programs() {
  runs_32bit_programs && return 0
  dpkg-query -W -f='${Status}' qemu-user-static 2>/dev/null | grep -q "install ok installed" ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qemu-user-static >/dev/null; }
  mountpoint -q /proc/sys/fs/binfmt_misc || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  [ -e /proc/sys/fs/binfmt_misc/rmf-i386 ] ||
    echo ':rmf-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:FP' \
      >/proc/sys/fs/binfmt_misc/register
  runs_32bit_programs || { echo "install-deps: this machine cannot run 32-bit programs, even emulated" >&2; exit 1; }
  echo "install-deps: 32-bit programs run under qemu-i386 on this machine (the kernel's 32-bit emulation is off)" >&2
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  missing+=(wine32)
fi
if [ ${#missing[@]} -eq 0 ]; then
  [ "$(id -u)" -ne 0 ] || emulate_32bit_programs
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
emulate_32bit_programs
