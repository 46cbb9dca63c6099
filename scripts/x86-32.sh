#!/usr/bin/env bash
# Whether this machine runs 32-bit x86 Linux programs (the m32 suite, and 32-bit Wine
# for the win32 suite), and the means to make it run them where its kernel does not.
#
#   x86-32.sh status         prints how a 32-bit x86 program runs here: native,
#                            emulated (through qemu-i386-static, registered with the
#                            kernel's binfmt_misc) or none
#   x86-32.sh setup          where the kernel runs none (its 32-bit emulation switched
#                            off at boot), registers qemu-i386-static as the
#                            interpreter of 32-bit x86 programs, machine-wide (root);
#                            says in one line what it did and why, and nothing where
#                            nothing was needed
#   x86-32.sh private CMD…   runs CMD in a user and mount namespace of its own whose
#                            binfmt_misc runs every 32-bit x86 program through
#                            qemu-i386-static, whatever the kernel can do; the rest of
#                            the machine is not touched (root)
#
# MIRELO_FORCE_EMULATION=1 takes, on a machine whose kernel runs 32-bit programs, the
# path of one whose kernel does not: status never answers native, setup registers
# nothing machine-wide, and scripts/test.sh runs itself through `private`. It is kept
# for checking that path where the other is the real one.
#
# User-mode emulation runs the 32-bit Linux suite well; 32-bit Wine under it does not
# start in practice, so callers run the 64-bit Windows suite wherever status is not
# native.
set -euo pipefail

binfmt=/proc/sys/fs/binfmt_misc
interpreter=/usr/bin/qemu-i386-static
# qemu's own pattern of a 32-bit x86 ELF program (executable or position-independent),
# as its binfmt configuration script registers it; the kernel decodes the escapes.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
entry=mirelo-i386

forced() { [ "${MIRELO_FORCE_EMULATION:-0}" = 1 ]; }

# True when a 32-bit x86 program starts and ends well: a static one, so that the
# answer does not depend on which 32-bit libraries are installed.
runs_32bit_program() {
  local dir status=0
  dir="$(mktemp -d "${TMPDIR:-/tmp}/mirelo-x86-32-XXXXXX")"
  printf 'int main(void) { return 0; }\n' >"$dir/probe.c"
  if gcc -m32 -static -o "$dir/probe" "$dir/probe.c" 2>/dev/null; then
    "$dir/probe" 2>/dev/null || status=1
  else
    status=1
  fi
  rm -rf "$dir"
  return $status
}

# True when an enabled binfmt_misc entry hands 32-bit x86 programs to qemu.
emulation_registered() {
  local file
  for file in "$binfmt"/*; do
    [ -f "$file" ] && [ "$file" != "$binfmt/register" ] && [ "$file" != "$binfmt/status" ] || continue
    if [ "$(head -n1 "$file" 2>/dev/null)" = enabled ] && grep -q "^interpreter .*qemu-i386" "$file" 2>/dev/null; then
      return 0
    fi
  done
  return 1
}

status() {
  if emulation_registered; then
    runs_32bit_program && echo emulated || echo none
  elif ! forced && runs_32bit_program; then
    echo native
  else
    echo none
  fi
}

# Mounts binfmt_misc where it is not, and registers the entry: flag F opens the
# interpreter now, so that it is found inside any namespace or changed root later.
register() {
  [ -x "$interpreter" ] || { echo "$interpreter is not installed (Debian's qemu-user-static)"; return 1; }
  if [ ! -e "$binfmt/register" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || { echo "binfmt_misc cannot be mounted here"; return 1; }
  fi
  [ -e "$binfmt/$entry" ] && return 0
  printf '%s' ":$entry:M::$magic:$mask:$interpreter:F" >"$binfmt/register" 2>/dev/null ||
    { echo "the kernel refused the binfmt_misc entry"; return 1; }
}

case "${1:-}" in
  status)
    status ;;
  setup)
    forced && exit 0
    emulation_registered && exit 0
    runs_32bit_program && exit 0
    if [ "$(id -u)" -ne 0 ]; then
      echo "setup: this kernel runs no 32-bit x86 program, and registering user-mode emulation for them needs root: the m32 suite cannot run" >&2
      exit 0
    fi
    if reason="$(register)" && runs_32bit_program; then
      echo "setup: this kernel runs no 32-bit x86 program (its 32-bit emulation is off); registered $interpreter with binfmt_misc as their interpreter, so the m32 suite runs under user-mode emulation"
    else
      echo "setup: this kernel runs no 32-bit x86 program, and user-mode emulation could not be set up (${reason:-a 32-bit program still does not start}): the m32 suite cannot run" >&2
    fi ;;
  private)
    shift
    [ $# -gt 0 ] || { echo "usage: $0 private CMD [ARGS...]" >&2; exit 2; }
    [ -x "$interpreter" ] || { echo "x86-32.sh: $interpreter is not installed (Debian's qemu-user-static)" >&2; exit 1; }
    # The namespace maps every user and group to its own number, so that tests which
    # drop root's rights for another user's see the files as from outside. Only root
    # outside may write such a map; the child waits on the pipe until it is written.
    gate="$(mktemp -u "${TMPDIR:-/tmp}/mirelo-x86-32-XXXXXX")"
    mkfifo -m 600 "$gate"
    trap 'rm -f "$gate"' EXIT
    unshare --user --mount --propagation private -- "$0" in-private "$gate" "$@" <&0 &
    child=$!
    while [ "$(readlink "/proc/$child/ns/user" 2>/dev/null)" = "$(readlink /proc/self/ns/user)" ]; do
      sleep 0.01
    done
    echo "0 0 65536" >"/proc/$child/uid_map"
    echo "0 0 65536" >"/proc/$child/gid_map"
    echo >"$gate"
    status=0
    wait "$child" || status=$?
    exit $status ;;
  in-private)
    read -r _ <"$2"
    shift 2
    mount -t binfmt_misc binfmt_misc "$binfmt"
    reason="$(register)" || { echo "x86-32.sh: $reason" >&2; exit 1; }
    exec "$@" ;;
  *)
    echo "usage: $0 status | setup | private CMD [ARGS...]" >&2
    exit 2 ;;
esac
