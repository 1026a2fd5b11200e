#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the desktop suite (ctest), then the
# browser build in headless Chromium (tests/web; BURROWDASH_WEB_TESTS=0 skips that stage).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)" "$@")

if [ "${BURROWDASH_WEB_TESTS:-1}" != 0 ]; then
  echo "== test: the browser build (scripts/web.sh), played in headless Chromium (tests/web)"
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
