#!/usr/bin/env bash
# How close `splash-board picture` comes to a photo, beside the netpbm recipe
# that makes the same kind of picture (an 8-bit BMP with a palette):
#
#   anytopnm IN | pnmquant 256 | ppmtobmp -bpp 8
#
# For each photo, both 8-bit pictures are compared with the photo as netpbm
# decodes it (anytopnm) by their PSNR over the red, green and blue of every
# pixel: 10 log10(255^2 / the mean squared error), in dB, higher is closer.
# A third column gives splash-board's palette with Floyd-Steinberg dithering
# (netpbm's pnmremap -floyd), to show why the tool maps each pixel to its
# nearest colour instead. Prints a Markdown table; exits 1 when splash-board
# comes out below the recipe on any photo.
#
#   bench/picture-psnr.sh              the photos of Debian's python3-skimage (its data
#                                      set's photos) and two large wallpapers of
#                                      ukui-wallpapers, fetched with apt-get download into a
#                                      temporary directory and unpacked there, not installed
#   bench/picture-psnr.sh PHOTO...     these pictures (PNG, JPEG, GIF or BMP) instead
#   BIN=DIR bench/picture-psnr.sh      another build's splash-board (default build/bin)
#
# Needs a build (cmake --preset default && cmake --build --preset default), and
# netpbm (anytopnm, pnmquant, ppmtobmp, bmptopnm, pnmpsnr, pnmcolormap, pnmremap).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${BIN:-build/bin}")
tool=$bin/splash-board
[ -x "$tool" ] || { echo "bench/picture-psnr.sh: no $tool; build first" >&2; exit 2; }
for program in anytopnm pnmquant ppmtobmp bmptopnm pnmpsnr pnmcolormap pnmremap; do
  command -v "$program" >/dev/null || { echo "bench/picture-psnr.sh: no $program: apt-get install netpbm" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

photos=("$@")
if [ ${#photos[@]} -eq 0 ]; then
  (cd "$work" && apt-get download python3-skimage ukui-wallpapers >/dev/null 2>&1) ||
    { echo "bench/picture-psnr.sh: apt-get download python3-skimage ukui-wallpapers failed; name photos instead" >&2; exit 2; }
  for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/unpacked"; done
  data=$work/unpacked/usr/lib/python3/dist-packages/skimage/data
  walls=$work/unpacked/usr/share/backgrounds
  photos=("$data/astronaut.png" "$data/coffee.png" "$data/chelsea.png" "$data/motorcycle_left.png"
          "$data/rocket.jpg" "$data/hubble_deep_field.jpg" "$walls/the-mouse.jpg" "$walls/string.jpg")
fi

# The PSNR of picture $2 to picture $1 over all three channels, from pnmpsnr's per-channel figures.
psnr() {
  pnmpsnr -rgb -machine "$1" "$2" 2>/dev/null | awk '{
    sum = 0
    for (i = 1; i <= 3; i++) if ($i != "inf") sum += 65025 / 10 ^ ($i / 10)
    if (sum == 0) print "inf"; else printf "%.2f\n", 10 * log(65025 / (sum / 3)) / log(10)
  }'
}

# Whether BMP $1 is what the board wants: 8 bits a pixel, BI_RGB, rows bottom up.
eight_bit_bmp() {
  local header
  header=$(od -An -tx1 -j0 -N34 "$1" | tr -d ' \n')
  [ "${header:0:4}" = 424d ] && [ "${header:56:4}" = 0800 ] && [ "${header:60:8}" = 00000000 ] &&
    [ $((16#${header:50:2})) -lt 128 ]  # the height's top byte: positive, bottom up
}

echo "| photo | size | netpbm recipe | splash-board picture | gain | splash-board's palette, dithered | picture's time |"
echo "|---|---|---|---|---|---|---|"
below=0
for photo in "${photos[@]}"; do
  name=$(basename "$photo")
  anytopnm "$photo" >"$work/photo.ppm" 2>/dev/null
  size=$(pnmfile "$work/photo.ppm" | sed -E 's/.* ([0-9]+) by ([0-9]+).*/\1x\2/')

  anytopnm "$photo" 2>/dev/null | pnmquant 256 2>/dev/null | ppmtobmp -bpp 8 >"$work/netpbm.bmp" 2>/dev/null
  bmptopnm "$work/netpbm.bmp" >"$work/netpbm.ppm" 2>/dev/null
  netpbm=$(psnr "$work/photo.ppm" "$work/netpbm.ppm")

  start=$(date +%s%N)
  "$tool" picture "$photo" "$work/ours.bmp" >/dev/null
  seconds=$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN { printf "%.2f s", ns / 1e9 }')
  eight_bit_bmp "$work/ours.bmp" || { echo "bench/picture-psnr.sh: $name: not an 8-bit bottom-up BI_RGB BMP" >&2; exit 1; }
  bmptopnm "$work/ours.bmp" >"$work/ours.ppm" 2>/dev/null
  ours=$(psnr "$work/photo.ppm" "$work/ours.ppm")

  pnmcolormap all "$work/ours.ppm" >"$work/palette.ppm" 2>/dev/null
  pnmremap -floyd -mapfile="$work/palette.ppm" "$work/photo.ppm" >"$work/dithered.ppm" 2>/dev/null
  dithered=$(psnr "$work/photo.ppm" "$work/dithered.ppm")

  gain=$(awk -v a="$ours" -v b="$netpbm" 'BEGIN { if (a == "inf") print "-"; else printf "%+.2f dB\n", a - b }')
  echo "| $name | $size | $netpbm dB | $ours dB | $gain | $dithered dB | $seconds |"
  awk -v a="$ours" -v b="$netpbm" 'BEGIN { exit !(a != "inf" && a + 0 < b + 0) }' && below=1
done
exit $below
