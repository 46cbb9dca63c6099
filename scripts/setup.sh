#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
# The win32 preset's Wine runs 32-bit Windows programs and needs wine32 from the i386
# architecture, which is added first when dpkg does not know it yet. MinGW-w64 comes in
# both threads variants: the add-on module is built by the Win32 one, everything else
# by the POSIX one.
set -euo pipefail

packages=(cmake ninja-build g++ g++-multilib clang llvm libclang-rt-14-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev tmux valgrind g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32
          wine wine32:i386 acl)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
