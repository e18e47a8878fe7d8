#!/bin/sh
# Runs a cross-built program under Wine without prompts: no Mono/Gecko add-ons, no debug noise.
# Every script and ctest run comes through here, so all share one Wine prefix (about 600 MB):
# ~/.cache/racemeshforge-wine, or the folder in RMF_WINEPREFIX (or WINEPREFIX). Deleting the folder
# is safe: the next run makes it anew.
: "${WINEPREFIX:=${RMF_WINEPREFIX:-$HOME/.cache/racemeshforge-wine}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine changes into the prefix's parent; on a fresh machine ~/.cache may not exist yet.
mkdir -p "$(dirname "$WINEPREFIX")"
# A program started in a prefix that is not made yet waits for Wine's set-up only so long (a few
# minutes), then runs in the half-made prefix and fails ("could not load kernel32.dll"); on a slow
# or busy machine the set-up takes longer. So the prefix is made first, to the end, by one run at a
# time (wineboot writes .update-timestamp when it has finished).
if [ ! -e "$WINEPREFIX/.update-timestamp" ]; then
  flock "$WINEPREFIX.lock" sh -c '
    [ -e "$WINEPREFIX/.update-timestamp" ] && exit 0
    echo "wine-run: making the Wine prefix $WINEPREFIX (once, about 600 MB; minutes on a slow machine)" >&2
    wine wineboot --init && wineserver -w' || exit
fi
exec wine "$@"
