#!/bin/sh
# Checks the signal-frame preload on its own: emulator/signal_frame_check.c provokes an access
# violation (a write from an SSE register and a read), an illegal instruction, a single step, a
# breakpoint and a division by zero, and checks the frame each arrives with. It runs natively where
# the kernel runs 32-bit programs (the kernel's frame is the truth the preload copies), and under
# qemu-i386 with the preload wherever the emulator is installed. Without the preload the emulator
# is expected to get them wrong; the day it does not, this says that the preload can go.
#   emulator/check-signal-frames.sh WORK_FOLDER
# Exit 0 when every run was right, 1 when one was wrong, 77 (skipped) on a machine whose kernel runs
# 32-bit programs and that has neither an emulator nor a 32-bit C compiler: it needs no preload.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
RMF_PROJECT_DIR="$(dirname "$here")"
. "$RMF_PROJECT_DIR/scripts/32bit-programs.sh"
work=${1:?usage: check-signal-frames.sh WORK_FOLDER}
mkdir -p "$work"

native=
rmf_kernel_runs_32bit && native=1
qemu=$RMF_QEMU
[ -x "$qemu" ] || qemu=
if [ -z "$native" ] && [ -z "$qemu" ]; then
  echo "FAILED: this machine runs 32-bit programs neither natively nor emulated (scripts/install-deps.sh sets up the emulator)"
  exit 1
fi
checker="$work/signal_frame_check"
preload="$work/signal_frames.so"
if ! gcc -m32 -msse2 -O2 -Wall -Wextra -Werror -o "$checker" "$here/signal_frame_check.c" 2>"$work/build.log" ||
   ! gcc -m32 -O2 -Wall -Wextra -Werror -shared -fPIC -o "$preload" "$here/signal_frame_preload.c" -ldl 2>>"$work/build.log"; then
  cat "$work/build.log"
  if [ -z "$qemu" ]; then
    echo "skipped: no 32-bit C compiler (gcc-multilib), and no emulator here that would need the preload"
    exit 77
  fi
  echo "FAILED: cannot build the 32-bit checker and the preload (gcc-multilib: scripts/install-deps.sh)"
  exit 1
fi

failed=0
if [ -n "$native" ]; then
  echo "== natively"
  "$checker" || failed=1
fi
if [ -n "$qemu" ]; then
  echo "== under $("$qemu" --version | head -n 1), with the preload"
  "$qemu" -E "LD_PRELOAD=$preload" "$checker" || failed=1
  echo "== under the same emulator, without the preload"
  if "$qemu" "$checker" >"$work/without.log" 2>&1; then
    echo "NOTE: the emulator now writes every signal frame right itself: the preload can go"
  else
    echo "$(grep -c WRONG "$work/without.log") of the cases wrong without the preload, as expected"
  fi
fi
if [ $failed -eq 0 ]; then
  echo "signal frames: all right"
else
  echo "FAILED: a signal frame was wrong"
fi
exit $failed
