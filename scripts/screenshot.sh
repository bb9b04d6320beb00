#!/usr/bin/env bash
# Pictures of the dialog under a virtual X server, on a fresh board.
#   scripts/screenshot.sh [OUT] [WHAT]
# WHAT is one of
#   dialog   (the default, the README's picture) types a picture's path, presses
#            Update and grabs the window when the update is done
#   busy     the same with a large picture, grabbed while the update runs
#   note     an update of a 24-bit picture: the dialog's warning after the system's lines
#   chooser  the file chooser that Browse opens
#   error    the message box when the board is missing
# Needs a build with the dialog (cmake --preset default && cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh screenshot
out=${1:-docs/dialog.png}
what=${2:-dialog}
bin=${BIN:-build/bin}
display=:${SCREENSHOT_DISPLAY:-93}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$bin/splash-board" create "$work/board" --blocks 1024 >/dev/null
case $what in
  busy) size=8000x8000 ;;
  *) size=640x480 ;;
esac
"$bin/splash-board" sample "$work/board/usbdisk/logo.bmp" --size "$size" >/dev/null
if [ "$what" = note ]; then
  # The header says 24 bits a pixel; the system writes the file all the same.
  printf '\x18' | dd of="$work/board/usbdisk/logo.bmp" bs=1 seek=28 conv=notrunc status=none
fi

. scripts/x-window.sh
start_display "$display"
sleep 0.5

board=$work/board
[ "$what" = error ] && board=$work/no-board
SPLASH_BOARD=$board "$bin/splash-update" 2>/dev/null &
app=$!
pids+=("$app")


if [ "$what" = error ]; then
  window=$(find_window "开机图片修改程序")
  xdotool windowmove "$window" 40 40 windowactivate --sync "$window"
  sleep 0.3
  grab "$window" "$out"
  xdotool key Return
  wait "$app" || true
  echo "wrote $out"
  exit 0
fi

window=$(find_window "开机图片修改程序")
xdotool windowmove "$window" 40 40 windowactivate --sync "$window"
sleep 0.3
if [ "$what" = chooser ]; then
  xdotool key space               # the focus starts on Browse
  chooser=$(find_window "打开")
  xdotool windowmove "$chooser" 20 20 windowactivate --sync "$chooser"
  sleep 0.5
  grab "$chooser" "$out"
  xdotool key Escape
  sleep 0.3
  xdotool key Escape
  wait "$app" || true
  echo "wrote $out"
  exit 0
fi

xdotool key Tab                 # the focus starts on Browse; on to the path box
xdotool type --delay 20 '\usbdisk\logo.bmp'
xdotool key Tab space           # on to Update, and press it
if [ "$what" = busy ]; then
  sleep 0.15
else
  sleep 1.5
fi
grab "$window" "$out"
# Keys pressed during an update are dropped; wait for its end before closing.
while [ "$what" = busy ] && xdotool key Escape && sleep 0.5 && kill -0 "$app" 2>/dev/null; do :; done
xdotool key Escape
wait "$app" || true
"$bin/splash-board" --board "$work/board" verify "$work/board/usbdisk/logo.bmp"
echo "wrote $out"
