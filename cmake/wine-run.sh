#!/bin/sh
# Runs a cross-built program under Wine without prompts: a private prefix, no Mono/Gecko add-ons, no debug noise.
: "${WINEPREFIX:=${RMF_WINEPREFIX:-$HOME/.cache/racemeshforge-wine}}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
