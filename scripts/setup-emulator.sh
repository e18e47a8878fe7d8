#!/usr/bin/env bash
# Sets up the emulator for 32-bit programs on a machine whose kernel runs none (or everywhere with
# RMF_FORCE_EMULATED_32BIT=1), and changes nothing where the kernel runs them itself. Called by
# scripts/install-deps.sh; quick when all of it is there. What it does (as root where needed):
#   - installs wine64, so that the Wine server runs natively, gcc-multilib for the preload, and
#     qemu-user from the backports suite of this Debian release (the release's own 7.2 is far too
#     slow), added beside the machine's own Debian source and pinned so that nothing else comes
#     from it;
#   - builds the signal-frame preload (emulator/signal_frame_preload.c) and its empty 64-bit twin.
# It registers nothing with the machine's binfmt_misc: emulator/run-emulated.sh registers i386
# programs in a namespace of their own for each run (Debian's packages do not register them on
# amd64, and a machine-wide entry would take over every 32-bit program of the machine).
set -euo pipefail
project="$(cd "$(dirname "$0")/.." && pwd)"
. "$project/scripts/32bit-programs.sh"

if [ "${RMF_FORCE_EMULATED_32BIT:-0}" != 1 ] && rmf_kernel_runs_32bit; then
  exit 0
fi

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup-emulator: $1 (run as root to do it)" >&2
    exit 1
  fi
}

qemu_major() {
  local v
  v=$(rmf_qemu_version)
  echo "${v%%.*}" | sed 's/^$/0/'
}

# The address of the machine's own Debian source for its release, from either source format.
debian_source_uri() {
  local codename=$1
  {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk -v c="$codename" '$1 == "deb" { u = ""; for (i = 2; i <= NF; i++) { if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; continue } if (u == "") { u = $i; continue } if ($i == c) { print u; exit } break } }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
      awk -v c="$codename" '
        /^[ \t]*$/ { if (ok && uri != "") { print uri; exit } ok = 0; uri = ""; next }
        tolower($1) == "uris:" { uri = $2 }
        tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == c) ok = 1 }
        END { if (ok && uri != "") print uri }'
  } | head -n 1
}

install_packages() {
  local missing=() p
  for p in wine64 gcc-multilib; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  local backports=
  if [ "$(qemu_major)" -lt "$RMF_QEMU_MIN_MAJOR" ]; then
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || { echo "setup-emulator: no release codename in /etc/os-release" >&2; exit 1; }
    backports="$codename-backports"
    missing+=("qemu-user/$backports")
  fi
  [ ${#missing[@]} -gt 0 ] || return 0
  need_root "missing for the emulator: ${missing[*]}"
  if [ -n "$backports" ] && ! grep -rqs -- "$backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    local uri
    uri=$(debian_source_uri "${backports%-backports}")
    [ -n "$uri" ] || { echo "setup-emulator: no Debian source for ${backports%-backports} in /etc/apt to take the backports suite from" >&2; exit 1; }
    echo "setup-emulator: adding $backports from $uri, pinned to the emulator alone" >&2
    cat >/etc/apt/sources.list.d/racemeshforge-backports.sources <<SOURCES
# Added by RaceMeshForge's scripts/setup-emulator.sh for qemu-user (see the pin beside it).
Types: deb
URIs: $uri
Suites: $backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    cat >/etc/apt/preferences.d/racemeshforge-backports <<PIN
# Added by RaceMeshForge's scripts/setup-emulator.sh: from $backports only qemu-user, nothing else.
Package: qemu-user
Pin: release n=$backports
Pin-Priority: 600

Package: *
Pin: release n=$backports
Pin-Priority: 1
PIN
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  if [ "$(qemu_major)" -lt "$RMF_QEMU_MIN_MAJOR" ]; then
    echo "setup-emulator: qemu-i386 is still older than $RMF_QEMU_MIN_MAJOR.0 after the install" >&2
    exit 1
  fi
}

build_preload() {
  local source="$project/emulator/signal_frame_preload.c"
  local lib32="$RMF_EMULATOR_DIR/lib/i386-linux-gnu" lib64="$RMF_EMULATOR_DIR/lib/x86_64-linux-gnu"
  local stamp="$RMF_EMULATOR_DIR/preload.sha256"
  local want
  want=$(rmf_preload_source_hash)
  if [ -f "$lib32/$RMF_PRELOAD_NAME" ] && [ -f "$lib64/$RMF_PRELOAD_NAME" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then
    return 0
  fi
  mkdir -p "$lib32" "$lib64"
  gcc -m32 -O2 -Wall -Wextra -Werror -shared -fPIC -o "$lib32/$RMF_PRELOAD_NAME.new" "$source" -ldl
  gcc -shared -fPIC -o "$lib64/$RMF_PRELOAD_NAME.new" -x c /dev/null
  mv "$lib32/$RMF_PRELOAD_NAME.new" "$lib32/$RMF_PRELOAD_NAME"
  mv "$lib64/$RMF_PRELOAD_NAME.new" "$lib64/$RMF_PRELOAD_NAME"
  echo "$want" >"$stamp"
  echo "setup-emulator: built the signal-frame preload in $RMF_EMULATOR_DIR" >&2
}

install_packages
build_preload
