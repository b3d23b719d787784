#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the whole suite in the release
# build, then the core tests and fuzz seeds again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tavel-ccache}
# Paths relative to the checkout, so a fresh clone in another folder reuses the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

bash scripts/build.sh release
cmake --install build/release --prefix build/stage >/dev/null
# End-to-end tests drive real daemons (D-Bus, IBus, Xvfb); one retry absorbs a slow start.
ctest --test-dir build/release --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:2

bash scripts/build.sh asan
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" -L core --timeout 900
