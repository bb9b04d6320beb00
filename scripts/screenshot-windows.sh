#!/usr/bin/env bash
# A picture of the Windows dialog, run by Wine's dialog manager under a virtual X server:
# Browse chooses a sample picture, Update writes it, and the window is grabbed with the
# log's lines. The program is splash-update.exe on a fresh board made by splash-board.exe
# when the build has them (and the board is checked afterwards), else the dialog on the
# tests' scripted flash (dialog_windows_demo.exe).
#   scripts/screenshot-windows.sh [OUT] [WHAT]
# OUT is docs/dialog-windows.png by default; WHAT is `dialog` (the default) or `chooser`,
# the common open-file dialog that Browse opens, grabbed before it chooses.
# Needs the Windows build (cmake --preset mingw && cmake --build --preset mingw).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh screenshot windows
out=${1:-docs/dialog-windows.png}
what=${2:-dialog}
build=${BUILD:-build/mingw}
program=$build/bin/splash-update.exe
tool=$build/bin/splash-board.exe
demo=$build/bin/dialog_windows_demo.exe
[ -e "$program" ] && [ -e "$tool" ] || [ -e "$demo" ] ||
  { echo "no $program, nor $demo: cmake --preset mingw && cmake --build --preset mingw" >&2; exit 2; }
display=:${SCREENSHOT_DISPLAY:-94}
work=$(mktemp -d)
pids=()
# A prefix of its own, whose desktop is the virtual X server's.
export WINEPREFIX=$work/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

. scripts/x-window.sh
start_display "$display"

wine wineboot --init </dev/null >/dev/null 2>&1
# The dialog's Song face mapped to the font the project installs, as the build's wine.sh does.
iconv -f UTF-8 -t UTF-16 cmake/wine-song-font.reg >"$work/fonts.reg"
wine regedit /s "$(winepath -w "$work/fonts.reg")" </dev/null >/dev/null 2>&1
wineserver -w

if [ -e "$program" ] && [ -e "$tool" ]; then
  board=$(winepath -w "$work/board")
  wine "$tool" create "$board" --blocks 1024 </dev/null >/dev/null
  wine "$tool" sample "$board\\usbdisk\\logo.bmp" --size 640x480 </dev/null >/dev/null
  SPLASH_BOARD=$board wine "$program" </dev/null >/dev/null 2>&1 &
else
  mkdir "$work/usbdisk"
  wine "$demo" "$(winepath -w "$work/usbdisk")" </dev/null >/dev/null 2>&1 &
fi
app=$!


window=$(find_window "开机图片修改程序" 200)
xdotool windowmove "$window" 40 40 windowactivate --sync "$window" 2>/dev/null
sleep 0.5
xdotool key space                 # the focus starts on Browse
chooser=$(find_window "^(Open|打开)$" 200)
xdotool windowactivate --sync "$chooser" 2>/dev/null
sleep 0.5
if [ "$what" = chooser ]; then
  grab "$chooser" "$out"
  xdotool key Escape
  sleep 0.3
  xdotool windowactivate --sync "$window" key Escape 2>/dev/null
  wait "$app" || true
  echo "wrote $out"
  exit 0
fi
xdotool type --delay 30 'logo.bmp'
xdotool key Return
sleep 0.5
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key Tab Tab space         # on to the path box, to Update, and press it
sleep 1.5
grab "$window" "$out"
xdotool key Escape
wait "$app" || true
if [ -e "$program" ] && [ -e "$tool" ]; then
  wine "$tool" --board "$board" verify "$board\\usbdisk\\logo.bmp" </dev/null
fi
echo "wrote $out"
