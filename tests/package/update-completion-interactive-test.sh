#!/usr/bin/env bash
# splash-update's completion as a user meets it: an interactive bash in a
# terminal (tmux), a beginning typed, Tab pressed once or twice, more typed,
# Enter. Whatever readline put on the line, the one name or the beginning
# several names share, the shell must hand the program one word, the
# picture's path itself. Readline's own completion-ignore-case, off and on.
#   tests/package/update-completion-interactive-test.sh COMPLETION_FILE SPLASH_BOARD_PROGRAM
set -uo pipefail
completion=$(realpath "$1")
board_program=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || { echo "bash-completion is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed (scripts/install-deps.sh test)" >&2; exit 1; }

scratch=$(mktemp -d)
socket=$scratch/tmux.socket
# A server of its own, whatever tmux the test itself may run in.
terminal=(env -u TMUX tmux -S "$socket" -f /dev/null)
trap '"${terminal[@]}" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT

"$board_program" --board "$scratch/board" create --blocks 20 >/dev/null || exit 1
disk=$scratch/board/usbdisk
mkdir -p "$disk/pics/old"
for name in logo.bmp "My Photo.BMP" "My Pets.bmp" Map.bmp "it's.bmp" "a&b (1).bmp" 'say "hi"!.bmp' \
  'tick`x` $5.bmp' "colon:equals=at@.bmp" "star*[x]{y}~#.bmp" pics/boot.Bmp pics/old/a.bmp notes.txt; do
  touch "$disk/$name"
done

# The shell under test: nothing of this machine's settings, the completion
# sourced as the package installs it, and splash-update replaced by a
# function that shows its arguments and leaves them in a file to compare.
results=$scratch/results
mkdir "$results"
cat >"$scratch/rc" <<EOF
PS1='ready\$ '
HISTFILE=/dev/null
source $(printf '%q' "$framework")
source $(printf '%q' "$completion")
export SPLASH_BOARD=$(printf '%q' "$scratch/board")
bind 'set bell-style none'
bind 'set show-all-if-ambiguous off'
results=$(printf '%q' "$results")
splash-update() {
  printf '<%s>\n' "\$@"
  printf '<%s>\n' "\$@" >"\$results/next" && mv "\$results/next" "\$results/arguments"
}
EOF
"${terminal[@]}" new-session -d -x 250 -y 50 \
  env -i PATH="$PATH" HOME="$scratch" TERM=screen INPUTRC=/dev/null bash --noprofile --rcfile "$scratch/rc" -i

failures=0
fail() {
  echo "FAIL: $*" >&2
  "${terminal[@]}" capture-pane -p | sed '/^$/d' | tail -n 5 >&2
  failures=$((failures + 1))
}
screen() { "${terminal[@]}" capture-pane -p; }
# Polls for what CONDITION (a command) says, for a few seconds at most.
await() {
  local deadline=$((SECONDS + 5))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}
# The prompt stands alone on the last line: readline is reading an empty line.
prompt_ready() { [ "$(screen | sed '/^$/d' | tail -n 1)" = 'ready$' ]; }
shows() { screen | grep -qF -- "$1"; }
# Types KEYS, a text in which <Tab> stands for the Tab key.
type_keys() {
  local keys=$1 chunk
  while [[ $keys == *'<Tab>'* ]]; do
    chunk=${keys%%'<Tab>'*}
    [ -z "$chunk" ] || "${terminal[@]}" send-keys -l -- "$chunk"
    "${terminal[@]}" send-keys Tab
    keys=${keys#*'<Tab>'}
  done
  [ -z "$keys" ] || "${terminal[@]}" send-keys -l -- "$keys"
}
# Abandons whatever is on the line and waits for a fresh prompt. Not while a
# completion runs: bash does not come back from an interrupted one.
reset_line() {
  "${terminal[@]}" send-keys C-c
  await prompt_ready || { echo "the shell does not come back to its prompt" >&2; exit 1; }
}
# Types a command of the shell and waits until it is done: it leaves a file
# behind, and the shell is back at its prompt.
run() {
  rm -f "$results/ran"
  "${terminal[@]}" send-keys -l -- "$1; : >\"\$results/ran\""
  "${terminal[@]}" send-keys Enter
  if ! { await test -e "$results/ran" && await prompt_ready; }; then
    fail "the shell did not finish: $1"
    reset_line
  fi
}

await prompt_ready || { echo "the interactive shell did not start" >&2; screen >&2; exit 1; }

# Each row: what is typed after "splash-update ", then the one word the
# shell hands on when Enter ends it.
cases=(
  # a bare name, in any case
  'lo<Tab>' '\usbdisk\logo.bmp'
  'LO<Tab>' '\usbdisk\logo.bmp'
  'it<Tab>' "\\usbdisk\\it's.bmp"
  'say<Tab>' '\usbdisk\say "hi"!.bmp'
  'pics\\b<Tab>' '\usbdisk\pics\boot.Bmp'
  'M<Tab>y<Tab>h<Tab>' '\usbdisk\My Photo.BMP'
  # in single quotes
  "'\\usbdisk\\lo<Tab>" '\usbdisk\logo.bmp'
  "'\\usbdisk\\it<Tab>" "\\usbdisk\\it's.bmp"
  "'\\usbdisk\\it'\\''<Tab>" "\\usbdisk\\it's.bmp"
  "'\\usbdisk\\a<Tab>" '\usbdisk\a&b (1).bmp'
  "'\\usbdisk\\t<Tab>" '\usbdisk\tick`x` $5.bmp'
  "'\\usbdisk\\my<Tab>e<Tab>" '\usbdisk\My Pets.bmp'
  "'\\usbdisk\\my<Tab>'" '\usbdisk\My P'
  "'\\usbdisk\\pics\\<Tab><Tab>o<Tab>" '\usbdisk\pics\old\a.bmp'
  # in double quotes
  '"\usbdisk\pics\o<Tab>' '\usbdisk\pics\old\a.bmp'
  '"\usbdisk\sa<Tab>' '\usbdisk\say "hi"!.bmp'
  '"\usbdisk\t<Tab>' '\usbdisk\tick`x` $5.bmp'
  '"\usbdisk\M<Tab>y<Tab>h<Tab>' '\usbdisk\My Photo.BMP'
  # unquoted, the backslashes escaped
  '\\usbdisk\\M<Tab>y<Tab>h<Tab>' '\usbdisk\My Photo.BMP'
  '\\usbdisk\\M<Tab><Tab>y<Tab>e<Tab>' '\usbdisk\My Pets.bmp'
  '\\usbdisk\\my<Tab>' '\usbdisk\My P'
  '\\usbdisk\\a<Tab>' '\usbdisk\a&b (1).bmp'
  '\\usbdisk\\sa<Tab>' '\usbdisk\say "hi"!.bmp'
  '\\usbdisk\\st<Tab>' '\usbdisk\star*[x]{y}~#.bmp'
  '\\usbdisk\\t<Tab>' '\usbdisk\tick`x` $5.bmp'
  '\\usbdisk\\c<Tab>' '\usbdisk\colon:equals=at@.bmp'
  '\\usbdisk\\colon:e<Tab>' '\usbdisk\colon:equals=at@.bmp'
  '\\usbdisk\\pics\\<Tab>o<Tab>' '\usbdisk\pics\old\a.bmp'
  # unquoted, the backslashes as the board writes them
  '\usbdisk\lo<Tab>' '\usbdisk\logo.bmp'
  '\usbdisk\M<Tab>y<Tab>h<Tab>' '\usbdisk\My Photo.BMP'
)

for ignore_case in off on; do
  run "bind 'set completion-ignore-case $ignore_case'"
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    keys=${cases[i]} path=${cases[i + 1]}
    what="splash-update $keys (completion-ignore-case $ignore_case)"
    rm -f "$results/arguments"
    type_keys "splash-update $keys"
    "${terminal[@]}" send-keys Enter
    if ! await test -e "$results/arguments"; then
      fail "$what: splash-update did not run"
      reset_line
      continue
    fi
    actual=$(cat "$results/arguments")
    [ "$actual" = "<$path>" ] || fail "$what: the shell read $actual, not <$path>"
    await prompt_ready || reset_line
  done

  # Two Tabs where the names share no more list them as the words offered.
  # Only once they are listed is the completion done, and the line may go.
  run clear
  type_keys 'splash-update \\usbdisk\\M<Tab><Tab>'
  if ! { await shows '\\usbdisk\\My\ Photo.BMP' && shows '\\usbdisk\\Map.bmp'; }; then
    fail "two Tabs on \\\\usbdisk\\\\M (completion-ignore-case $ignore_case) list no names"
  fi
  reset_line
done

[ $failures -eq 0 ] || exit 1
echo "completion of splash-update in an interactive bash: every form reads back as the path"
