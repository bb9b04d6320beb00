# Sourced by the screenshot scripts: the virtual display with its window
# manager, finding a window on it and cutting it, frame included, out of the screen.

# An 800x500 virtual X server on display $1, and openbox on it; DISPLAY is set
# to it, and both processes are added to the caller's array `pids`.
start_display() {
  Xvfb "$1" -screen 0 800x500x24 -nolisten tcp &
  pids+=($!)
  export DISPLAY=$1
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  pids+=($!)
}

# The first window with this name, once it shows; waits up to `tries` tenths of a second.
find_window() {
  local window= tries=${2:-100}
  for _ in $(seq "$tries"); do
    window=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no window named $1 appeared" >&2; exit 1; }
  echo "$window"
}

# The window with its frame, cut out of the screen into the PNG file $2.
grab() {
  local info left right top bottom
  info=$(xwininfo -id "$1")
  field() { sed -n "s/^ *$1: *//p" <<<"$info"; }
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  xwd -root -silent | xwdtopnm 2>/dev/null |
    pnmcut -left $(($(field "Absolute upper-left X") - left)) -top $(($(field "Absolute upper-left Y") - top)) \
      -width $(($(field Width) + left + right)) -height $(($(field Height) + top + bottom)) |
    pnmtopng >"$2"
}
