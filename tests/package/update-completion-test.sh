#!/usr/bin/env bash
# The bash completion of splash-update offers the pictures on the USB disk of
# the board the program would use (SPLASH_BOARD, else the default board), in
# the quoting the user began with, and the program's options. Each word
# offered, put where readline puts it, reads back as the picture's path.
#   tests/package/update-completion-test.sh COMPLETION_FILE SPLASH_BOARD_PROGRAM
set -uo pipefail
completion=$1
board_program=$(realpath "$2")
framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || { echo "bash-completion is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"

failures=0
# What completing the last word offers, sorted, one a line.
offered() {
  COMP_WORDS=(splash-update "$@")
  COMP_CWORD=$#
  COMP_LINE="splash-update $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _splash_update splash-update "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort -u | sed '/^$/d'
}
expect() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    echo "FAIL: $what" >&2
    diff <(echo "$expected") <(echo "$actual") >&2
    failures=$((failures + 1))
  fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$board_program" --board "$scratch/board" create --blocks 20 >/dev/null || exit 1
disk=$scratch/board/usbdisk
mkdir -p "$disk/pics/old"
touch "$disk/logo.bmp" "$disk/LOGO2.BMP" "$disk/notes.txt" "$disk/it's.bmp" "$disk/pics/boot.Bmp" \
  "$disk/pics/old/a.bmp"
mkdir "$disk/folder.bmp"
cd "$scratch" || exit 1

export SPLASH_BOARD=$scratch/board
all="'\\usbdisk\\LOGO2.BMP'
'\\usbdisk\\it'\\''s.bmp'
'\\usbdisk\\logo.bmp'
'\\usbdisk\\pics\\boot.Bmp'
'\\usbdisk\\pics\\old\\a.bmp'"
expect "every picture of the disk, quoted" "$all" "$(offered "")"
expect "a beginning in quotes, in any case" "'\\usbdisk\\LOGO2.BMP'
'\\usbdisk\\logo.bmp'" "$(offered "'\\USBDisk\\lo")"
expect "a beginning with escaped backslashes, offered so" '\\usbdisk\\pics\\boot.Bmp
\\usbdisk\\pics\\old\\a.bmp' "$(offered '\\usbdisk\\pics\\')"
expect "a beginning in double quotes, offered so" '"\usbdisk\pics\old\a.bmp"' "$(offered '"\usbdisk\pics\o')"
expect "a bare name, in any case, offered in single quotes" "'\\usbdisk\\LOGO2.BMP'
'\\usbdisk\\logo.bmp'" "$(offered "LO")"
expect "a beginning as it is" "'\\usbdisk\\it'\\''s.bmp'" "$(offered '\usbdisk\i')"
expect "nothing fits" "" "$(offered "'\\usbdisk\\x")"
expect "the options" "--help
--version
-h" "$(offered -)"
expect "only the first word is the path" "" "$(offered "'\\usbdisk\\logo.bmp'" "")"

# What bash makes of the offered word is the path itself.
eval "words=($(offered "'\\usbdisk\\it"))"
expect "the quoted word stands for the path" '\usbdisk\it'"'"'s.bmp' "${words[0]}"

# Completes WORD, of which readline hands the completion only the end
# REPLACED ("all" for all of it), the end it then replaces.
complete_end() {
  local word=$1 replaced=$2
  [ "$replaced" = all ] && replaced=$word
  COMP_WORDS=(splash-update "$word")
  COMP_CWORD=1
  COMP_LINE="splash-update $word"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _splash_update splash-update "$replaced" splash-update
}
# What bash reads back from each word offered for WORD, once put where
# readline puts it: in place of the end REPLACED, with an opening quote before
# it taken away when the offered word begins with that quote. One path a
# line, sorted; what does not read back as one word shows as "NOT ONE WORD".
read_back() {
  local word=$1 replaced=$2 kept candidate line
  [ "$replaced" = all ] && replaced=$word
  kept=${word:0:${#word}-${#replaced}}
  complete_end "$word" "$replaced"
  for candidate in "${COMPREPLY[@]}"; do
    line=$kept
    [[ $line == *[\'\"] && $candidate == "${line: -1}"* ]] && line=${line%?}
    line+=$candidate
    # A pattern left unquoted matches nothing here, and so fails.
    (shopt -s failglob && eval "set -- $line" 2>/dev/null && [ $# -eq 1 ] && printf '%s\n' "$1") ||
      echo "NOT ONE WORD: $line"
  done | LC_ALL=C sort
}

# Names with what the shell takes specially, on a board of their own.
mkdir -p "$scratch/odd"
"$board_program" --board "$scratch/odd/board" create --blocks 20 >/dev/null || exit 1
odd=$scratch/odd/board/usbdisk
mkdir "$odd/pics"
for name in logo.bmp "My Photo.BMP" "My Pets.bmp" Map.bmp "it's.bmp" "a&b (1).bmp" 'say "hi"!.bmp' \
  'tick`x` $5.bmp' "colon:equals=at@.bmp" "star*[x]{y}~#.bmp" "Café.bmp" pics/boot.Bmp \
  "tab$(printf '\t').bmp" "new$(printf '\nline').bmp"; do
  touch "$odd/$name"
done
SPLASH_BOARD=$scratch/odd/board
# Each row: the word typed, the end of it readline replaces, and the paths
# its offered words read back as.
forms=(
  # bare names, matched without regard to case
  lo all '\usbdisk\logo.bmp'
  m all '\usbdisk\Map.bmp
\usbdisk\My Pets.bmp
\usbdisk\My Photo.BMP'
  'my\ p' all '\usbdisk\My Pets.bmp
\usbdisk\My Photo.BMP'
  SAY all '\usbdisk\say "hi"!.bmp'
  'pics\\' all '\usbdisk\pics\boot.Bmp'
  caf all '\usbdisk\Café.bmp'
  "'lo" lo '\usbdisk\logo.bmp'
  # in single quotes: readline replaces what follows the opening quote
  "'\\usbdisk\\my p" '\usbdisk\my p' '\usbdisk\My Pets.bmp
\usbdisk\My Photo.BMP'
  "'\\usbdisk\\it" '\usbdisk\it' "\\usbdisk\\it's.bmp"
  "'\\usbdisk\\it'\\''" '' "\\usbdisk\\it's.bmp"
  "'\\usbdisk\\it'\\''s" s "\\usbdisk\\it's.bmp"
  "'\\usbdisk\\t" '\usbdisk\t' '\usbdisk\tick`x` $5.bmp'
  # in double quotes
  '"\usbdisk\sa' '\usbdisk\sa' '\usbdisk\say "hi"!.bmp'
  '"\usbdisk\t' '\usbdisk\t' '\usbdisk\tick`x` $5.bmp'
  '"\usbdisk\st' '\usbdisk\st' '\usbdisk\star*[x]{y}~#.bmp'
  '"\usbdisk\pics\' '\usbdisk\pics\' '\usbdisk\pics\boot.Bmp'
  # unquoted, the backslashes escaped; readline breaks words at an unquoted ':'
  '\\usbdisk\\my\ p' all '\usbdisk\My Pets.bmp
\usbdisk\My Photo.BMP'
  '\\USBDISK\\SA' all '\usbdisk\say "hi"!.bmp'
  '\\usbdisk\\a' all '\usbdisk\a&b (1).bmp'
  '\\usbdisk\\st' all '\usbdisk\star*[x]{y}~#.bmp'
  '\\usbdisk\\t' all '\usbdisk\tick`x` $5.bmp'
  '\\usbdisk\\colon:e' e '\usbdisk\colon:equals=at@.bmp'
  '\\usbdisk\\colon\:e' all '\usbdisk\colon:equals=at@.bmp'
  # unquoted, the backslashes as the board writes them
  '\usbdisk\m' all '\usbdisk\Map.bmp
\usbdisk\My Pets.bmp
\usbdisk\My Photo.BMP'
  # no word typed at a prompt holds a control character
  ta all ''
  ne all ''
)
for ((i = 0; i < ${#forms[@]}; i += 3)); do
  expect "what the words offered for ${forms[i]} read back as" "${forms[i + 2]}" "$(read_back "${forms[i]}" "${forms[i + 1]}")"
done
expect "an escaped beginning offered escaped, so that what the names share stays one word" '\\usbdisk\\My\ Pets.bmp
\\usbdisk\\My\ Photo.BMP' "$(offered '\\usbdisk\\my')"
complete_end '\\usbdisk\\colon:e' e
expect "the end after a ':' offered as it continues the word" 'equals\=at\@.bmp' "${COMPREPLY[*]}"
SPLASH_BOARD=$scratch/board

# A disk that board.json names, relative or absolute.
mkdir "$scratch/elsewhere"
touch "$scratch/elsewhere/far.bmp"
config=$scratch/board/board.json
sed -i 's|"usbdisk": *"usbdisk"|"usbdisk": "../elsewhere"|' "$config"
grep -q '"usbdisk": "../elsewhere"' "$config" || { echo "FAIL: board.json has no usbdisk key to change" >&2; exit 1; }
expect "the disk board.json names, relative to the board" "'\\usbdisk\\far.bmp'" "$(offered "")"
sed -i "s|\"usbdisk\": *\"../elsewhere\"|\"usbdisk\": \"$scratch/elsewhere\"|" "$config"
expect "the disk board.json names, absolute" "'\\usbdisk\\far.bmp'" "$(offered "")"

# The default board, where XDG_DATA_HOME or HOME puts it; none is made.
unset SPLASH_BOARD
mkdir -p "$scratch/data/splash-update" "$scratch/home"
XDG_DATA_HOME=$scratch/data HOME=$scratch/home
expect "no default board, nothing offered" "" "$(offered "")"
[ ! -e "$scratch/data/splash-update/board" ] || { echo "FAIL: completing made a board" >&2; failures=$((failures + 1)); }
"$board_program" --board "$scratch/data/splash-update/board" create --blocks 20 >/dev/null || exit 1
touch "$scratch/data/splash-update/board/usbdisk/default.bmp"
expect "the default board in XDG_DATA_HOME" "'\\usbdisk\\default.bmp'" "$(offered "")"
XDG_DATA_HOME=relative
mkdir -p "$scratch/home/.local/share/splash-update"
mv "$scratch/data/splash-update/board" "$scratch/home/.local/share/splash-update/"
expect "the default board in HOME when XDG_DATA_HOME is not absolute" "'\\usbdisk\\default.bmp'" "$(offered "")"
SPLASH_BOARD=$scratch/missing
export SPLASH_BOARD
expect "SPLASH_BOARD naming no board" "" "$(offered "")"

[ $failures -eq 0 ] || exit 1
echo "completion of splash-update: the disk's pictures, in the quoting begun, read back as their paths"
