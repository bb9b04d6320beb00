#!/usr/bin/env bash
# The bash completion of splash-board offers what the program itself accepts:
# its subcommands and, for each, exactly the options its --help lists, and
# the files and directories where a subcommand or option takes one.
#   tests/package/completion-test.sh COMPLETION_FILE SPLASH_BOARD_PROGRAM
set -uo pipefail
completion=$1
program=$2
framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || { echo "bash-completion is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"

failures=0
# What completing the last word offers, sorted, one a line.
offered() {
  COMP_WORDS=(splash-board "$@")
  COMP_CWORD=$#
  COMP_LINE="splash-board $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _splash_board splash-board "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort -u | sed '/^$/d'
}
expect() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    echo "FAIL: $what" >&2
    diff <(echo "$expected") <(echo "$actual") >&2
    failures=$((failures + 1))
  fi
}
sorted() { printf '%s\n' "$@" | sort -u | sed '/^$/d'; }
options_of() { "$program" "$@" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | sort -u; }

subcommands=$("$program" --help | sed -n '/^Subcommands:/,$s/^  \([a-z]\+\) .*/\1/p' | sort)
expect "the subcommands" "$subcommands" "$(offered "")"
expect "the subcommands beginning with e" "$(grep '^e' <<<"$subcommands")" "$(offered e)"
expect "the tool's options" "$(options_of)" "$(offered -)"
for subcommand in $subcommands; do
  # --board may follow the subcommand too.
  expect "the options of $subcommand" "$(sorted $(options_of "$subcommand") --board)" \
    "$(offered "$subcommand" -)"
  expect "the options of $subcommand after --board DIR" "$(sorted $(options_of "$subcommand") --board)" \
    "$(offered --board /tmp/b "$subcommand" -)"
done
expect "an option of create by its beginning" "--sector-bytes
--sectors-per-block" "$(offered create --sec)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/boards"
touch "$scratch/logo.bmp" "$scratch/LOGO2.BMP" "$scratch/notes.txt"
cd "$scratch" || exit 1
expect "--board takes a directory" "boards" "$(offered --board "")"
expect "--usbdisk takes a directory" "boards" "$(offered create --usbdisk "")"
expect "create's DIR is a directory" "boards" "$(offered create "")"
expect "verify takes a BMP file" "LOGO2.BMP
boards
logo.bmp" "$(offered verify "")"
expect "extract writes any file" "LOGO2.BMP
boards
logo.bmp
notes.txt" "$(offered extract "")"
expect "--size offers sizes" "1920x1080" "$(offered sample out.bmp --size 19)"
expect "a block number has nothing to offer" "" "$(offered create --blocks "")"
expect "nothing after info" "" "$(offered info "")"

[ $failures -eq 0 ] || exit 1
echo "completion: $(wc -w <<<"$subcommands") subcommands and their options"
