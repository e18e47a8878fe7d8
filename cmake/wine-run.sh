#!/bin/sh
# Runs a cross-built program under Wine without prompts: a private prefix, no Mono/Gecko add-ons, no debug noise.
# On a machine that cannot run 32-bit programs it says why and fails at once.
"$(dirname "$0")/../scripts/runs-32bit-programs.sh" || exit 1
: "${WINEPREFIX:=${RMF_WINEPREFIX:-$HOME/.cache/racemeshforge-wine}}"
export WINEPREFIX
# Wine changes into the prefix's parent; on a fresh machine ~/.cache may not exist yet.
mkdir -p "$(dirname "$WINEPREFIX")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
