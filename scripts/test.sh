#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test, in stages that each print a banner:
#   1. the suite (build/)
#   2. the same suite built with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/, clang)
#   3. every fuzz target for 60 s (scripts/fuzz.sh; BURROWDASH_FUZZ_SECONDS changes it)
#   4. the monkey: 100,000 random touches over 10 seeds with the books kept
#   5. the browser build (scripts/web.sh) played in headless Chromium (tests/web;
#      BURROWDASH_WEB_TESTS=0 skips it)
# A failure in any stage fails the command. Arguments go to the first stage's ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stage() { printf '\n==== %s ====\n' "$1"; }

"$root/scripts/setup.sh"

# The three build folders, the browser build's sources and the compiler caches take about 4 GB;
# a disk that fills up part-way shows only as a broken link or archive step, so say it first.
free_kb=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
if [ "${free_kb:-0}" -lt $((5 * 1024 * 1024)) ]; then
  echo "test: warning: only $((free_kb / 1024)) MB free on the disk holding $root;" \
    "the stages need about 4 GB and may fail part-way for want of space" >&2
fi

stage "suite"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" "$@")

stage "sanitizer suite (AddressSanitizer + UndefinedBehaviorSanitizer)"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-asan" -G Ninja -DBURROWDASH_SANITIZE=ON -DBURROWDASH_FUZZ=ON \
  -DBURROWDASH_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j "$(nproc)"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
# The leak check at exit walks each thread's dynamic thread-local blocks as AddressSanitizer
# recorded them from __tls_get_addr; with the GL driver's blocks that record can be garbage, and a
# game closed mid-run then stops with "Tracer caught signal 11" instead of a leak report. The
# blocks are ordinary allocations reachable from the thread, so nothing is missed without it.
export ASAN_OPTIONS="intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$root/build-asan" && ctest --output-on-failure -j "$(nproc)")

stage "fuzz targets"
"$root/scripts/fuzz.sh" "${BURROWDASH_FUZZ_SECONDS:-60}"

stage "monkey"
BURROWDASH_MONKEY_TOUCHES=10000 "$root/build/burrowdash_tests" --gtest_filter='MonkeyTest.*' --gtest_brief=1

if [ "${BURROWDASH_WEB_TESTS:-1}" != 0 ]; then
  stage "the browser build (scripts/web.sh), played in headless Chromium (tests/web)"
  "$root/scripts/web.sh"
  node_dir="$root/build-web/node"
  mkdir -p "$node_dir"
  if ! cmp -s "$root/tests/web/package-lock.json" "$node_dir/package-lock.json" ||
     [ ! -d "$node_dir/node_modules/playwright-core" ]; then
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$node_dir/"
    (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  NODE_PATH="$node_dir/node_modules" BURROWDASH_BINARY="$root/build/burrowdash" \
    node --test --test-concurrency=1 "$root/tests/web/"
  echo "== test: browser stage passed (screenshots in build-web/test-shots)"
fi
