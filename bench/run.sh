#!/usr/bin/env bash
# Speed and memory of the main job, measured on boards in a temporary directory:
#  1. creating the default board;
#  2. a headless update of a 1920x1080 8-bit picture on the default board, against
#     dd writing the same bytes into the image at the splash offset plus the 100 ms
#     settle that every update waits;
#  3. the peak memory of that update on the default board and on one of 8192 blocks.
# Needs a build (cmake --preset default && cmake --build --preset default) and hyperfine.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== creating the default board (2048 blocks of 64 x 2048 bytes, 64 spare)"
/usr/bin/time -f "wall %e s, peak %M KiB" "$bin/splash-board" create "$work/default" >/dev/null
"$bin/splash-board" create "$work/large" --blocks 8192 >/dev/null

for board in default large; do
  "$bin/splash-board" sample "$work/$board/usbdisk/logo.bmp" --size 1920x1080 >/dev/null
done
picture=$work/default/usbdisk/logo.bmp
echo "picture: $(stat -c %s "$picture") bytes"

raw_block=$((64 * (2048 + 64)))
echo "== update against dd at the splash offset + 100 ms"
hyperfine --warmup 2 --runs "$runs" -N \
  --command-name splash-update "env SPLASH_BOARD=$work/default $bin/splash-update '\\usbdisk\\logo.bmp'" \
  --command-name "dd + settle" "sh -c 'dd if=$picture of=$work/default/nand.img bs=$raw_block seek=16 conv=notrunc status=none && sleep 0.1'"

echo "== peak memory of one update"
for board in default large; do
  SPLASH_BOARD=$work/$board /usr/bin/time -f "$board board: wall %e s, peak %M KiB" \
    "$bin/splash-update" '\usbdisk\logo.bmp' >/dev/null
done
