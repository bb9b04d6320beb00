#!/usr/bin/env bash
# The main job on the default board: build, put a sample 8-bit picture on the
# board's USB disk, write it as the splash, and show what the boot loader finds
# and the screen it shows at power-on (build/screen.png).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh demo
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target splash-update splash-board

board=${SPLASH_BOARD:-${XDG_DATA_HOME:-$HOME/.local/share}/splash-update/board}
build/bin/splash-board info >/dev/null  # creates the default board on first use
build/bin/splash-board sample "$board/usbdisk/logo.bmp" --size 1920x1080
build/bin/splash-update '\usbdisk\logo.bmp'
build/bin/splash-board map
build/bin/splash-board verify "$board/usbdisk/logo.bmp"
build/bin/splash-board show build/screen.png
