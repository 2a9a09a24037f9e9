#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
# Fails on any finding. Usage: scripts/run-fuzzers.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DLOCATOR_FUZZ=ON -DBUILD_TESTING=OFF > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j2 --target fuzz_targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "$build"/bin/fuzz_*; do
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$build/findings/$name"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
            -artifact_prefix="$build/findings/$name/" \
            "$corpus" "fuzz/corpus/${name#fuzz_}" 2>&1 | tail -n 12
  # libFuzzer exits non-zero on a crash, a sanitizer report or a leak.
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "$name: finding in $build/findings/$name"; exit 1; }
done
echo "fuzzers: no findings"
