#!/bin/sh
# Runs a cross-built program under Wine without prompts: a private prefix, no Mono/Gecko add-ons, no
# debug noise. How 32-bit programs run here is decided once, by scripts/32bit-programs.sh: natively,
# or emulated (then the program runs under emulator/run-emulated.sh with the signal-frame preload in
# every emulated process); where neither can, it says why in one line and fails at once.
RMF_PROJECT_DIR="$(cd "$(dirname "$0")/.." && pwd)"
. "$RMF_PROJECT_DIR/scripts/32bit-programs.sh"
if ! rmf_32bit_decide; then
  echo "wine-run: 32-bit programs cannot run here: $RMF_32BIT_WHY" >&2
  exit 1
fi
: "${WINEPREFIX:=${RMF_WINEPREFIX:-$HOME/.cache/racemeshforge-wine}}"
export WINEPREFIX
# Wine changes into the prefix's parent; on a fresh machine ~/.cache may not exist yet.
mkdir -p "$(dirname "$WINEPREFIX")"
# Every script and ctest run comes through here, so all share this one prefix:
# ~/.cache/racemeshforge-wine unless RMF_WINEPREFIX (or WINEPREFIX) names another folder. Removing
# the folder is safe: the next run makes it anew.
if [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run: making the Wine prefix $WINEPREFIX (once)" >&2
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Wine server and the session's services (services.exe, explorer.exe, ...) outlive the program
# by a few seconds. Started by the program they would inherit its output, and whoever waits for
# that output to end (ctest, a pipe) would wait for them too. So the server is started first with
# none of it (it exits with 2 when one already runs), and a new one gets its services from a
# program of no output.
start_server_then_wine='
if wineserver </dev/null >/dev/null 2>&1; then
  wine cmd /c exit </dev/null >/dev/null 2>&1
fi
exec wine "$@"'
if [ "$RMF_32BIT_MODE" = emulated ]; then
  # The emulator hands QEMU_SET_ENV to the emulated program only; its native children (the Wine
  # server, shells) inherit LD_PRELOAD too and find the empty 64-bit twin through $LIB.
  export QEMU_SET_ENV="LD_PRELOAD=$RMF_32BIT_PRELOAD"
  exec "$RMF_PROJECT_DIR/emulator/run-emulated.sh" sh -c "$start_server_then_wine" wine-run "$@"
fi
exec sh -c "$start_server_then_wine" wine-run "$@"
