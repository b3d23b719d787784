#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the whole suite in the release
# build, then every test without a daemon again under AddressSanitizer and UBSan.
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
ctest --test-dir build/release --output-on-failure -j "$(nproc)" --timeout 600

bash scripts/build.sh asan
# Every test the sanitizer build has that starts no daemon: core, platform, tools, fuzz seeds.
ctest --test-dir build/asan --output-on-failure -j "$(nproc)" -LE e2e --timeout 900
