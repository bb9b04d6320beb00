#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for
# SECONDS (default 20) from a copy of its corpus in fuzz/corpus/, so that a
# run never changes the committed corpus; as many run side by side as there
# are cores. A fuzzer stops at its first crash, sanitizer report, broken
# property or hang, and the script then fails, naming it; the input that did
# it is kept in build/fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS]
#   scripts/fuzz.sh --build      (only builds them)
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=false
if [[ ${1:-} == --build ]]; then
  build_only=true
  shift
fi
seconds=${1:-20}
build=build/fuzz
targets=(fuzz_update_run fuzz_board_config fuzz_registry fuzz_bmp_header)

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DSPLASH_FUZZ=ON -DSPLASH_BUILD_TESTS=OFF \
  -DSPLASH_WITH_QT=OFF -DSPLASH_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
if $build_only; then
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"

# One fuzzer on its corpus copy; its log and exit status are left in $work.
fuzz() {
  local target=$1
  # -timeout: one input running this long counts as a hang.
  "$build/bin/$target" "$work/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" >"$work/$target.log" 2>&1
  echo $? >"$work/$target.status"
}

# Each fuzzer runs on one core for its SECONDS; as many run side by side as
# there are cores, so that each gets its whole time and the run takes less.
cores=$(nproc)
running=0
for target in "${targets[@]}"; do
  cp -r "fuzz/corpus/$target" "$work/$target"
  echo "== $target: ${seconds} s from $(ls "$work/$target" | wc -l) corpus files" >&2
  fuzz "$target" &
  running=$((running + 1))
  if ((running >= cores)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

summary=()
failed=0
for target in "${targets[@]}"; do
  if [[ $(cat "$work/$target.status") != 0 ]]; then
    tail -n 40 "$work/$target.log" >&2
    echo "fuzz.sh: $target failed; the input is in $build/artifacts/" >&2
    failed=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  coverage=$(grep -o 'cov: [0-9]*' "$work/$target.log" | tail -n 1 | cut -d' ' -f2)
  summary+=("$target: $runs executions, coverage $coverage edges, corpus grew to $(ls "$work/$target" | wc -l) inputs")
done
printf '%s\n' "${summary[@]}"
exit "$failed"
