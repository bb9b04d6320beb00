#!/usr/bin/env bash
# Installs the Debian packages a job needs, when missing; installs nothing more.
#   scripts/install-deps.sh demo         build and run the programs (scripts/demo.sh)
#   scripts/install-deps.sh package      also build the Debian package
#   scripts/install-deps.sh screenshot   also take the dialog's picture (scripts/screenshot.sh)
#   scripts/install-deps.sh windows      the Windows cross build, its tests run under Wine
#   scripts/install-deps.sh [test]       build, package and run every test (scripts/test.sh)
# Several jobs may be named at once.
set -euo pipefail

# Building and running both programs, the dialog included.
demo=(
  cmake g++ make
  nlohmann-json3-dev libcli11-dev libutfcpp-dev
  # splash-board picture and show: decoding, scaling and PNG writing (header-only stb)
  libstb-dev
  # the dialog; a Song-style CJK font so that its Chinese texts never show as boxes;
  # Qt's own translations, for the file chooser in the dialog's language
  qt6-base-dev fonts-arphic-uming qt6-translations-l10n
)
# The Debian package: dpkg-shlibdeps computes its Depends, file finds the programs in it.
package=(dpkg-dev file)
screenshot=(xvfb openbox xdotool x11-apps x11-utils netpbm)
# The Windows build and its tests: mingw-w64 with POSIX threads (std::thread and std::mutex
# need them), GoogleTest's sources to build it for Windows, and Wine to run the programs.
# The 64-bit Wine alone runs 64-bit programs; `wine` is the command that starts it.
windows=(
  cmake make libutfcpp-dev googletest
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64
)
test=(
  googletest libgtest-dev libbenchmark-dev
  # the board's CPU: the 32-bit ARM cross build, run under user-mode emulation
  g++-arm-linux-gnueabihf qemu-user
  # fuzzing and memory checking
  clang-14 libclang-rt-14-dev valgrind
  # the package's checks, and the completion's test
  lintian bash-completion
  # the command that the hints give to make an 8-bit BMP, tried as it stands
  netpbm
  # the terminal the completion is tried in, as a user types at an interactive bash
  tmux
)

jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(test)
packages=()
for job in "${jobs[@]}"; do
  case $job in
    demo) packages+=("${demo[@]}") ;;
    package) packages+=("${demo[@]}" "${package[@]}") ;;
    screenshot) packages+=("${demo[@]}" "${screenshot[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    test) packages+=("${demo[@]}" "${package[@]}" "${test[@]}" "${windows[@]}") ;;
    *) echo "usage: $0 [demo|package|screenshot|windows|test]..." >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
# Each package once, in the order first named.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
