#!/usr/bin/env bash
# Exits 0 when this machine runs 32-bit x86 programs itself, as Wine needs for the 32-bit simulated
# game; else says why on stderr and exits 1. A kernel started with its 32-bit emulation off (its log
# says "32-bit emulation disabled"; seen on this project's machines) refuses such programs with
# "Exec format error". A user-mode emulator registered for them (qemu-i386 through binfmt_misc)
# does not count: under it each Wine process spends about a minute starting.
loader=/lib/ld-linux.so.2
if [ ! -e "$loader" ]; then
  echo "no 32-bit loader ($loader): install wine32 (scripts/install-deps.sh)" >&2
  exit 1
fi
# RMF_ALLOW_EMULATED_32BIT=1 lets such an emulator count, for a one-off check of the Windows side on
# a machine without 32-bit support (expect minutes per Wine process; not for the test command in CI).
for entry in /proc/sys/fs/binfmt_misc/*; do
  [ "${RMF_ALLOW_EMULATED_32BIT:-0}" = 1 ] && break
  [ -f "$entry" ] && grep -qx enabled "$entry" 2>/dev/null && grep -q "^interpreter .*qemu-i386" "$entry" && {
    echo "32-bit programs run only emulated here ($(basename "$entry") in binfmt_misc): too slow for Wine" >&2
    exit 1
  }
done
if ! "$loader" --version >/dev/null 2>&1; then
  echo "this machine cannot run 32-bit programs (the kernel's 32-bit emulation is off; booting it with" \
       "ia32_emulation=on turns it on), so Wine cannot run the simulated game" >&2
  exit 1
fi
exit 0
