#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test. Safe to run again: it only
# asks apt for what is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libsqlite3-dev libyaml-dev libcurl4-openssl-dev zlib1g-dev libcli11-dev nlohmann-json3-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libbullet-dev libstb-dev libepoxy-dev libgl-dev libegl-dev libgles-dev libgl1-mesa-dri
  fonts-dejavu-core
  xvfb xauth xdotool libx11-dev
  python3
  clang libclang-rt-dev llvm
  clickhouse-server clickhouse-client curl gnuplot-nox
)
# --web: also what the browser build and its test need (scripts/web.sh, tests/web).
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten dpkg-dev tcl chromium fonttools node-terser)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
