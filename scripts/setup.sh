#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing, and
# makes sure this machine can run the 32-bit x86 programs of the m32 suite
# (scripts/x86-32.sh setup: user-mode emulation where the kernel runs none).
#
# The win32 preset's Wine runs 32-bit Windows programs and needs wine32 from the i386
# architecture, which is added first when dpkg does not know it yet; the win64 preset,
# the Windows suite where 32-bit Wine cannot start, needs wine64. MinGW-w64 comes for
# both widths in both threads variants: the add-on module is built by the Win32 one,
# everything else by the POSIX one. qemu-user-static runs 32-bit Linux programs where
# the kernel does not, and uidmap's helpers let scripts/x86-32.sh map a namespace's
# users.
#
# MIRELO_FORCE_EMULATION=1: see scripts/x86-32.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ g++-multilib clang llvm libclang-rt-14-dev googletest libgtest-dev libgmock-dev
          tmux valgrind acl
          g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-win32
          wine wine32:i386 wine64 qemu-user-static uidmap)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

./scripts/x86-32.sh setup
