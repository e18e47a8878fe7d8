#!/bin/sh
# The one decision on how this machine runs 32-bit x86 programs (Wine's, and so the simulated game's):
#   native    the kernel runs them itself;
#   emulated  qemu-user runs them, registered for i386 programs in a binfmt_misc of their own
#             (emulator/run-emulated.sh), with the signal-frame preload
#             (emulator/signal_frame_preload.c) that Wine's exceptions need under it;
#   none      neither: the reason says what is missing.
# Run it to print "MODE: reason" (exit 0 for native and emulated, 1 for none); source it and call
# rmf_32bit_decide to get RMF_32BIT_MODE, RMF_32BIT_WHY and, when emulated, RMF_32BIT_PRELOAD (an
# LD_PRELOAD value for the emulated processes). It changes nothing: scripts/setup-emulator.sh does.
#
# RMF_FORCE_EMULATED_32BIT=1 chooses the emulator on a machine whose kernel runs 32-bit programs,
# so that both paths can be checked on one machine.

# The oldest emulator measured usable: Debian 12's own 7.2 takes 100 to 134 s for each Wine start,
# the backports suite's 10.0 under 3 s. Versions in between were never tried.
RMF_QEMU_MIN_MAJOR=10
RMF_BINFMT_DIR=/proc/sys/fs/binfmt_misc
RMF_EMULATOR_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/racemeshforge-emulator"
RMF_PRELOAD_NAME=rmf_signal_frames.so
RMF_QEMU=/usr/bin/qemu-i386
# This file sits in scripts/ of the project; sourced, $0 is the caller, so the caller may set it.
: "${RMF_PROJECT_DIR:=$(cd "$(dirname "$0")/.." && pwd)}"

# Writes a 96-byte 32-bit x86 program that exits with 7, its header naming the machine as given
# (an octal byte: 003 for EM_386, 006 for EM_486), unless it is there already.
rmf_write_probe() { # MACHINE FILE
  [ -x "$2" ] && return 0
  mkdir -p "$(dirname "$2")" 2>/dev/null || return 1
  printf "\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\\$1\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\007\000\000\000\315\200" \
    >"$2.new" && chmod +x "$2.new" && mv "$2.new" "$2"
}

# Whether the kernel itself runs a 32-bit program. The probe's header names the machine EM_486,
# which the kernel runs as 32-bit x86 like EM_386 but which no emulator's binfmt_misc entry for
# i386 programs claims (their magic names EM_386): the answer is the kernel's own even while an
# emulator is registered.
rmf_kernel_runs_32bit() {
  probe="$RMF_EMULATOR_DIR/probe-kernel"
  rmf_write_probe 006 "$probe" || return 1
  "$probe" 2>/dev/null
  [ $? -eq 7 ]
}

# Whether emulator/run-emulated.sh runs a 32-bit program (an EM_386 one, which its entry claims).
rmf_emulator_runs_probe() {
  probe="$RMF_EMULATOR_DIR/probe-emulator"
  rmf_write_probe 003 "$probe" || return 1
  "$RMF_PROJECT_DIR/emulator/run-emulated.sh" "$probe" 2>/dev/null
  [ $? -eq 7 ]
}

# Prints the name of the enabled binfmt_misc entry that claims i386 programs (offset 0, matching
# the header of a 32-bit x86 executable), if any. Every run of a Windows program asks, so it uses
# the shell's own reading and arithmetic only: a machine may hold dozens of entries.
rmf_i386_binfmt_entry() {
  [ -f "$RMF_BINFMT_DIR/status" ] || return 1
  for entry in "$RMF_BINFMT_DIR"/*; do
    case "${entry##*/}" in register | status) continue ;; esac
    [ -f "$entry" ] || continue
    enabled= offset= magic= mask=
    while IFS= read -r line; do
      case "$line" in
        enabled) enabled=1 ;;
        "offset 0") offset=1 ;;
        "magic "*) magic=${line#magic } ;;
        "mask "*) mask=${line#mask } ;;
      esac
    done <"$entry" 2>/dev/null
    [ -n "$enabled" ] && [ -n "$offset" ] && [ -n "$magic" ] || continue
    # e_ident of a 32-bit little-endian ELF, e_type 2 (executable), e_machine 3 (i386).
    header="7f454c46010101000000000000000000""02000300"
    matches=1
    while [ -n "$magic" ]; do
      rest=${magic#??} && m=${magic%"$rest"} && magic=$rest
      rest=${mask#??} && k=${mask%"$rest"} && mask=$rest
      rest=${header#??} && h=${header%"$rest"} && header=$rest
      [ -n "$k" ] || k=ff
      if [ -z "$h" ] || [ $((0x$h & 0x$k)) -ne $((0x$m & 0x$k)) ]; then
        matches=0
        break
      fi
    done
    if [ $matches -eq 1 ]; then
      echo "${entry##*/}"
      return 0
    fi
  done
  return 1
}

# The emulator's version ("10.0.2"), or nothing when there is none.
rmf_qemu_version() {
  "$RMF_QEMU" --version 2>/dev/null | sed -n '1s/.* version \([0-9][0-9.]*\).*/\1/p'
}

# The preload is built from this source; the build records the source's hash beside it.
rmf_preload_source_hash() {
  sha256sum "$RMF_PROJECT_DIR/emulator/signal_frame_preload.c" | cut -d' ' -f1
}

rmf_32bit_decide() {
  RMF_32BIT_MODE=none
  RMF_32BIT_PRELOAD=
  if [ ! -e /lib/ld-linux.so.2 ]; then
    RMF_32BIT_WHY="no 32-bit loader (/lib/ld-linux.so.2): install wine32 (scripts/install-deps.sh, as root)"
    return 1
  fi
  forced=
  [ "${RMF_FORCE_EMULATED_32BIT:-0}" = 1 ] && forced=1
  if [ -z "$forced" ] && rmf_kernel_runs_32bit; then
    entry=$(rmf_i386_binfmt_entry)
    if [ -n "$entry" ]; then
      RMF_32BIT_WHY="the kernel runs 32-bit programs, but binfmt_misc entry $entry sends them to $(sed -n 's/^interpreter //p' "$RMF_BINFMT_DIR/$entry"): disable it (echo 0 > $RMF_BINFMT_DIR/$entry), or set RMF_FORCE_EMULATED_32BIT=1"
      return 1
    fi
    RMF_32BIT_MODE=native
    RMF_32BIT_WHY="the kernel runs 32-bit programs itself"
    return 0
  fi
  if [ -n "$forced" ]; then
    because="emulation forced by RMF_FORCE_EMULATED_32BIT=1"
  else
    because="the kernel runs no 32-bit program"
  fi
  version=$(rmf_qemu_version)
  if [ -z "$version" ]; then
    RMF_32BIT_WHY="$because, and there is no emulator ($RMF_QEMU): scripts/install-deps.sh (as root) installs it"
    return 1
  fi
  if [ "${version%%.*}" -lt "$RMF_QEMU_MIN_MAJOR" ]; then
    RMF_32BIT_WHY="$because, and the emulator qemu-i386 $version is too old to run Wine in usable time: $RMF_QEMU_MIN_MAJOR.0 or newer is needed (scripts/install-deps.sh installs it from the backports suite)"
    return 1
  fi
  preload="$RMF_EMULATOR_DIR/lib/i386-linux-gnu/$RMF_PRELOAD_NAME"
  if [ ! -f "$preload" ] || [ ! -f "$RMF_EMULATOR_DIR/lib/x86_64-linux-gnu/$RMF_PRELOAD_NAME" ]; then
    RMF_32BIT_WHY="$because, and the signal-frame preload that Wine needs under the emulator is not built ($preload): scripts/install-deps.sh builds it"
    return 1
  fi
  if [ "$(cat "$RMF_EMULATOR_DIR/preload.sha256" 2>/dev/null)" != "$(rmf_preload_source_hash)" ]; then
    RMF_32BIT_WHY="$because, and the signal-frame preload in $RMF_EMULATOR_DIR was built from another emulator/signal_frame_preload.c: scripts/install-deps.sh builds it anew"
    return 1
  fi
  if ! rmf_emulator_runs_probe; then
    RMF_32BIT_WHY="$because, and emulator/run-emulated.sh cannot run a 32-bit program here: it needs user namespaces and a kernel that gives each its own binfmt_misc (Linux 6.7 or newer)"
    return 1
  fi
  RMF_32BIT_MODE=emulated
  # ld.so replaces $LIB with the process's own library folder: a 64-bit child (the Wine server, a
  # shell) finds the empty 64-bit twin and stays quiet.
  RMF_32BIT_PRELOAD="$RMF_EMULATOR_DIR/\$LIB/$RMF_PRELOAD_NAME"
  RMF_32BIT_WHY="$because: qemu-i386 $version, registered for i386 programs in a namespace of their own, with the signal-frame preload"
  return 0
}

case "$0" in
  *32bit-programs.sh)
    rmf_32bit_decide
    status=$?
    echo "$RMF_32BIT_MODE: $RMF_32BIT_WHY"
    exit $status
    ;;
esac
