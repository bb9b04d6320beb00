#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with, when missing.
#   scripts/install-deps.sh              what the build and every test need
#   scripts/install-deps.sh screenshot   also what scripts/screenshot.sh needs
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  googletest libgtest-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libutfcpp-dev
  # the dialog, and a Song-style CJK font so that its Chinese texts never show as boxes
  qt6-base-dev fonts-arphic-uming
  # the board's CPU: the 32-bit ARM cross build, run under user-mode emulation
  g++-arm-linux-gnueabihf qemu-user
  # fuzzing and memory checking
  clang-14 libclang-rt-14-dev valgrind
)
if [ "${1:-}" = screenshot ]; then
  packages+=(xvfb openbox xdotool x11-apps x11-utils netpbm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
