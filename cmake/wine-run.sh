#!/bin/sh
# Runs a cross-built program under Wine without prompts: a private prefix, no Mono/Gecko add-ons, no debug noise.
# On a machine that cannot run 32-bit programs it says why and fails at once.
"$(dirname "$0")/../scripts/runs-32bit-programs.sh" || exit 1
: "${WINEPREFIX:=${RMF_WINEPREFIX:-$HOME/.cache/racemeshforge-wine}}"
export WINEPREFIX
# Wine changes into the prefix's parent; on a fresh machine ~/.cache may not exist yet.
mkdir -p "$(dirname "$WINEPREFIX")"
# Every script and ctest run comes through here, so all share this one prefix (about 590 MB):
# ~/.cache/racemeshforge-wine unless RMF_WINEPREFIX (or WINEPREFIX) names another folder. Removing
# the folder is safe: the next run makes it anew.
if [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run: making the Wine prefix $WINEPREFIX (once, about 590 MB)" >&2
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
