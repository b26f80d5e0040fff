#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for SECONDS each (default 60), one after
# the other. The repository's seeds are only read: what a run learns goes to
# build/fuzz/corpus/<target>, and an input that breaks a property or crashes
# is kept in build/fuzz/crashes/<target>/. Reproduce one with
#   build/fuzz/fuzz/fuzz_<target> build/fuzz/crashes/<target>/<file>
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build/fuzz
failed=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  log=$build/fuzz-$target.log
  mkdir -p "$corpus" "$crashes"
  # The first directory is the one libFuzzer adds to; the seeds come after it.
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -use_value_profile=1 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$seeds" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz: $target passed: $runs runs in ${seconds}s, $cov, corpus $(ls "$corpus" | wc -l) inputs"
  else
    echo "fuzz: $target FAILED; the end of $log:" >&2
    tail -n 40 "$log" >&2
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
