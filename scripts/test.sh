#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test: the normal build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, the 32-bit ARM
# build under emulation, and the Windows build under Wine; then the end-to-end
# tests once more under valgrind, and each fuzzer briefly from its committed corpus.
#
# Each build after the first is made while the tests of the one before run, at
# the lowest priority: it takes only the time the tests leave idle (they wait
# for programs, the disk, locks and Wine), and its output is shown once it is
# done.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=$(nproc)
# Twice as many tests as cores: many spend part of their time waiting for the
# programs they start, the disk or a lock. On two cores this took the normal
# build's tests from 43 to 33 s and the sanitizers' from 97 to 75 s.
tests=$((2 * jobs))

logs=$(mktemp -d)
builder=
# Whatever ends the script ends the build running beside it and the Wine server.
trap '[[ -z $builder ]] || kill -- -"$builder" 2>/dev/null || true
      [[ ! -x build/mingw/wine.sh ]] || build/mingw/wine.sh --stop-server || true
      rm -rf "$logs"' EXIT

# build_beside NAME COMMAND...: starts the build (a command or a function of this
# script) in a process group of its own, at the lowest priority.
build_beside() {
  local name=$1
  shift
  echo "== $name build, beside the tests" >&2
  set -m
  (trap - EXIT; renice -n 19 -p "$BASHPID" >/dev/null && "$@") >"$logs/$name.log" 2>&1 &
  builder=$!
  set +m
}
# built NAME: waits for it and shows what it printed; a failed build ends the script.
built() {
  local name=$1 status=0
  wait "$builder" || status=$?
  builder=
  cat "$logs/$name.log"
  if ((status != 0)); then
    echo "test.sh: the $name build failed (exit $status)" >&2
    exit "$status"
  fi
}
preset_build() {
  cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"
}

echo "== default build" >&2
preset_build default
build_beside asan preset_build asan
echo "== default tests" >&2
ctest --preset default -j "$tests"
built asan

build_beside armhf preset_build armhf
echo "== asan tests" >&2
ctest --preset asan -j "$tests"
built armhf

cmake --preset mingw
# One Wine server, at the tests' priority, for the build's test discovery and the
# tests, each of which starts a program under Wine.
build/mingw/wine.sh --start-server
build_beside mingw cmake --build --preset mingw -j "$jobs"
echo "== armhf tests" >&2
ctest --preset armhf -j "$tests"
built mingw

build_beside fuzz scripts/fuzz.sh --build
echo "== mingw tests" >&2
ctest --preset mingw -j "$tests"
# The end-to-end tests of the normal build once more, driving splash-update.exe under
# Wine (the same server): what it prints, exits with and leaves on the flash, against
# the same expectations, and its flash byte for byte the Linux program's.
echo "== end-to-end tests driving splash-update.exe under Wine" >&2
SPLASH_TEST_WINDOWS_PROGRAM="$PWD/build/mingw/bin/splash-update.exe" SPLASH_TEST_WINE="$PWD/build/mingw/wine.sh" \
  ctest --preset default -L e2e -j "$tests"
build/mingw/wine.sh --stop-server

echo "== end-to-end tests with every program under valgrind memcheck" >&2
# Through CTest, so that the tests (the power-loss shards among them) run side by side.
# Each of the few hundred program starts costs valgrind about 0.6 s of reading and
# setting up before the program runs, a fifth of which these leave out: freeing the C and
# C++ libraries' own memory at exit (unfreed, it is still reachable, never a leak of the
# kinds that fail the run) and the inlined calls' frames in a report's stack (a report
# still names each frame's function and line; run the test again with
# --read-inline-info=yes to see the inlined calls).
SPLASH_TEST_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --run-libc-freeres=no --run-cxx-freeres=no --read-inline-info=no" \
  ctest --preset default -L e2e -j "$tests"
built fuzz

echo "== fuzzers, briefly, from the committed corpora" >&2
scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
