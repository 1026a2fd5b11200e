#!/usr/bin/env bash
# Runs each fuzz target for SECONDS (default 60) over its seed corpus in tests/fuzz/corpus/, with
# AddressSanitizer and UndefinedBehaviorSanitizer. The targets come from the sanitizer build
# (build-asan/, made by scripts/test.sh, or here when missing). New inputs go to a scratch
# directory; a crash, a leak, a hang (10 s for one input) or a failed check is a finding: its
# input is kept in build-asan/fuzz-findings/ and the script fails.
#   scripts/fuzz.sh            # 60 s each, as CI runs it
#   scripts/fuzz.sh 3600       # an hour each
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-asan"
# target and the longest input worth trying: save files reach past the 4 KiB the reader takes;
# scene caches hold a small scene's description (the shipped level's, 300 KB, would only slow it).
entries="save_reader:8192 save_start:8192 scene_loader:16384 scene_cache:8192 driver:4096"
missing=0
for entry in $entries; do
  [ -x "$build/tests/fuzz/fuzz_${entry%%:*}" ] || missing=1
done
if [ "$missing" = 1 ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DBURROWDASH_SANITIZE=ON -DBURROWDASH_FUZZ=ON \
    -DBURROWDASH_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
findings="$build/fuzz-findings"
mkdir -p "$findings"
failed=0
for entry in $entries; do
  target="${entry%%:*}"
  maxLen="${entry##*:}"
  scratch="$(mktemp -d)"
  status=0
  (cd "$scratch" && "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$maxLen" -print_final_stats=1 -artifact_prefix="$findings/$target-" \
    "$scratch" "$root/tests/fuzz/corpus/$target" >"$scratch/log" 2>&1) || status=$?
  execs="$(grep -o 'number_of_executed_units: *[0-9]*' "$scratch/log" | grep -o '[0-9]*$' | tail -1 || echo 0)"
  speed="$(grep -o 'average_exec_per_sec: *[0-9]*' "$scratch/log" | grep -o '[0-9]*$' | tail -1 || echo 0)"
  corpus="$(find "$scratch" -maxdepth 1 -type f ! -name log | wc -l)"
  if [ "$status" -eq 0 ]; then
    echo "fuzz $target: ${execs:-0} execs in ${seconds} s (${speed:-0}/s), ${corpus} new inputs, no finding"
  else
    echo "fuzz $target: FINDING after ${execs:-0} execs (exit $status); input kept in $findings/"
    grep -E "ERROR|FINDING|SUMMARY|#[0-9]+ 0x" "$scratch/log" | head -30 || tail -30 "$scratch/log"
    failed=1
  fi
  rm -rf "$scratch"
done
exit "$failed"
