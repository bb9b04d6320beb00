#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test: the normal build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, the 32-bit ARM
# build under emulation, and the Windows build under Wine; then the end-to-end
# tests once more under valgrind, and each fuzzer briefly from its committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
jobs=$(nproc)
# Twice as many tests as cores: many spend part of their time waiting for the
# programs they start, the disk or a lock. On two cores this took the normal
# build's tests from 43 to 33 s and the sanitizers' from 97 to 75 s.
tests=$((2 * jobs))

for preset in default asan armhf; do
  echo "== $preset build" >&2
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$tests"
done

echo "== mingw build" >&2
cmake --preset mingw
# One Wine server for the build's test discovery and the tests, each of which starts
# a program under Wine; stopped when the step ends, however it ends.
build/mingw/wine.sh --start-server
trap 'build/mingw/wine.sh --stop-server || true' EXIT
cmake --build --preset mingw -j "$jobs"
ctest --preset mingw -j "$tests"
# The end-to-end tests of the normal build once more, driving splash-update.exe under
# Wine (the same server): what it prints, exits with and leaves on the flash, against
# the same expectations, and its flash byte for byte the Linux program's.
SPLASH_TEST_WINDOWS_PROGRAM="$PWD/build/mingw/bin/splash-update.exe" SPLASH_TEST_WINE="$PWD/build/mingw/wine.sh" \
  ctest --preset default -L e2e -j "$tests"
build/mingw/wine.sh --stop-server
trap - EXIT

echo "== end-to-end tests with every program under valgrind memcheck" >&2
# Through CTest, so that the tests (the power-loss shards among them) run side by side.
SPLASH_TEST_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect" \
  ctest --preset default -L e2e -j "$tests"

echo "== fuzzers, briefly, from the committed corpora" >&2
scripts/fuzz.sh "${FUZZ_SECONDS:-15}"
