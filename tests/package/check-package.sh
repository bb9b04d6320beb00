#!/usr/bin/env bash
# Makes the Debian package from a build directory, as `--target package` does
# but into a directory of its own, and checks it: its name and control fields,
# exactly the files it holds, stripped programs that run, manual pages that
# format cleanly and name every option, and lintian reporting no error.
#   tests/package/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack did not make the package" >&2
  exit 1
}
arch=$(dpkg --print-architecture)
deb=$work/out/splash-update_1.0.0.1_${arch}.deb
[ -f "$deb" ] || { ls "$work/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = splash-update ] || fail "Package is $(field Package)"
[ "$(field Version)" = 1.0.0.1 ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = utils ] || fail "Section is $(field Section)"
depends=$(field Depends)
dialog=false
grep -q SPLASH_WITH_QT:BOOL=ON "$build/CMakeCache.txt" && [ -f "$build/src/front/dialog/qt/splash-update.desktop" ] && dialog=true
for library in libc6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library: $depends"
done
if $dialog; then
  [[ $depends == *"libqt6widgets6 "* ]] || fail "Depends lacks libqt6widgets6: $depends"
fi

# Exactly these files, no more and no fewer.
expected=(
  ./usr/bin/splash-board
  ./usr/bin/splash-update
  ./usr/share/bash-completion/completions/splash-board
  ./usr/share/bash-completion/completions/splash-update
  ./usr/share/doc/splash-update/changelog.gz
  ./usr/share/doc/splash-update/copyright
  ./usr/share/man/man1/splash-board.1.gz
  ./usr/share/man/man1/splash-update.1.gz
)
if $dialog; then
  # The dialog's library, at the place beside bin/ that it has in the build tree.
  dialog_library=$(cd "$build" && find lib -name libsplash-update-dialog.so)
  expected+=("./usr/$dialog_library")
  expected+=(./usr/share/applications/splash-update.desktop)
  for size in 16 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/splash-update.png")
  done
fi
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort) ||
  fail "the package does not hold exactly the expected files"

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in splash-update splash-board; do
  description=$(file -b "$root/usr/bin/$program")
  [[ $description == *", stripped"* ]] || fail "$program is not stripped: $description"
done
[ "$("$root/usr/bin/splash-update" --version)" = "splash-update 1.0.0.1" ] ||
  fail "the packaged splash-update --version does not answer 1.0.0.1"
if $dialog; then
  for size in 16 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/splash-update.png
    [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] || fail "$icon: $(file -b "$icon")"
  done
fi

# The manual pages format without a warning, and name every option there is.
for page in splash-update splash-board; do
  gzip -t "$root/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is not gzip"
  warnings=$(zcat "$root/usr/share/man/man1/$page.1.gz" |
             LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z - 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$page(1) formats with warnings: $warnings"
done
options_of() { "$@" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n'; }
page_text=$(zcat "$root/usr/share/man/man1/splash-board.1.gz" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
for subcommand in "" create info map extract verify bad sample picture show; do
  for option in $(options_of "$root/usr/bin/splash-board" $subcommand); do
    grep -qe "$option" <<<"$page_text" || fail "splash-board(1) does not name ${subcommand:+$subcommand }$option"
  done
  [ -z "$subcommand" ] || grep -q "^\.SS \"*$subcommand" <<<"$page_text" ||
    fail "splash-board(1) has no section for $subcommand"
done
page_text=$(zcat "$root/usr/share/man/man1/splash-update.1.gz" | sed 's/\\-/-/g')
for option in --help -h --version; do
  grep -qe "$option" <<<"$page_text" || fail "splash-update(1) does not name $option"
done

# Installed, each program's completion is found by bash-completion by the
# program's name; splash-update's offers the board's pictures quoted.
board=$work/board
"$root/usr/bin/splash-board" --board "$board" create --blocks 20 >/dev/null || fail "the packaged splash-board made no board"
touch "$board/usbdisk/logo.bmp"
for program in splash-board splash-update; do
  loaded=$(XDG_DATA_DIRS=$root/usr/share SPLASH_BOARD=$board bash -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion "$1" && complete -p "$1" || exit 1
    [ "$1" = splash-update ] || exit 0
    COMP_WORDS=(splash-update "") COMP_CWORD=1 COMP_LINE="splash-update " COMP_POINT=14
    _splash_update splash-update "" splash-update
    printf "%s\n" "${COMPREPLY[@]}"' bash "$program" 2>&1)
  [[ $loaded == "complete -F _${program//-/_} $program"* ]] || fail "no completion for $program once installed: $loaded"
done
[[ $loaded == *$'\n'"'\\usbdisk\\logo.bmp'" ]] || fail "the installed completion of splash-update offers: $loaded"

# lintian: every error fails; warnings and notes are shown.
lintian_output=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
[ -z "$lintian_output" ] || echo "$lintian_output"
if grep -q '^E: ' <<<"$lintian_output"; then fail "lintian reports errors"; fi

[ $failures -eq 0 ] || exit 1
echo "package $(basename "$deb"): ${#expected[@]} files, Depends: $depends"
