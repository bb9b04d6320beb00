#!/usr/bin/env bash
# The README's picture of the dialog: under a virtual X server, opens the dialog
# on a fresh board, types a picture's path, presses Update and grabs the window.
# Needs a build with the dialog (cmake --preset default && cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh screenshot
out=${1:-docs/dialog.png}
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
"$bin/splash-board" sample "$work/board/usbdisk/logo.bmp" --size 640x480 >/dev/null

Xvfb "$display" -screen 0 800x500x24 -nolisten tcp &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

SPLASH_BOARD=$work/board "$bin/splash-update" &
app=$!
pids+=("$app")
window=
for _ in $(seq 100); do
  window=$(xdotool search --name "开机图片修改程序" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the dialog did not appear" >&2; exit 1; }
xdotool windowmove "$window" 40 40 windowactivate --sync "$window"
sleep 0.3
xdotool key Tab                 # the focus starts on Browse; on to the path box
xdotool type --delay 20 '\usbdisk\logo.bmp'
xdotool key Tab space           # on to Update, and press it
sleep 1.5

# The window with its frame, cut out of the screen.
info=$(xwininfo -id "$window")
field() { sed -n "s/^ *$1: *//p" <<<"$info"; }
read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
xwd -root -silent | xwdtopnm 2>/dev/null |
  pnmcut -left $(($(field "Absolute upper-left X") - left)) -top $(($(field "Absolute upper-left Y") - top)) \
    -width $(($(field Width) + left + right)) -height $(($(field Height) + top + bottom)) |
  pnmtopng >"$out"
xdotool key Escape
wait "$app" || true
"$bin/splash-board" --board "$work/board" verify "$work/board/usbdisk/logo.bmp"
echo "wrote $out"
