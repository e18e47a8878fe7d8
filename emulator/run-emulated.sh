#!/bin/sh
# Runs a command with every 32-bit x86 program under it emulated by qemu-i386, in a user and mount
# namespace of its own whose binfmt_misc holds the one entry for i386 programs (a kernel gives each
# user namespace its own binfmt_misc since Linux 6.7). Nothing outside changes: no entry is
# registered for the machine, and other processes keep running 32-bit programs as before.
#   emulator/run-emulated.sh COMMAND [ARGUMENT...]
# The namespace's root registers the entry (only its root may); the command then runs in a nested
# namespace as the user who started it, with no privileges.
set -e
if [ "${1:-}" = --registered ]; then
  shift
  binfmt=/proc/sys/fs/binfmt_misc
  mount -t binfmt_misc binfmt_misc "$binfmt"
  # The i386 ELF magic and mask (an executable or a shared object); flag F opens the interpreter now.
  printf '%s' ':racemeshforge-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' \
    >"$binfmt/register"
  exec unshare --user --map-user="$RMF_OUTER_UID" --map-group="$RMF_OUTER_GID" -- "$@"
fi
RMF_OUTER_UID=$(id -u) RMF_OUTER_GID=$(id -g) exec unshare --user --map-root-user --mount -- "$0" --registered "$@"
