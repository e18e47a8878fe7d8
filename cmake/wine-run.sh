#!/bin/sh
# Runs a cross-built program under Wine without prompts: no Mono/Gecko add-ons, no debug noise.
# Every script and ctest run comes through here, so all share one Wine prefix (about 600 MB):
# ~/.cache/racemeshforge-wine, or the folder in RMF_WINEPREFIX (or WINEPREFIX). Deleting the folder
# is safe: the next run makes it anew.
: "${WINEPREFIX:=${RMF_WINEPREFIX:-$HOME/.cache/racemeshforge-wine}}"
export WINEPREFIX
if [ ! -d "$WINEPREFIX" ]; then
  echo "wine-run: making the Wine prefix $WINEPREFIX (once, about 600 MB, some seconds)" >&2
fi
# Wine changes into the prefix's parent; on a fresh machine ~/.cache may not exist yet.
mkdir -p "$(dirname "$WINEPREFIX")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
