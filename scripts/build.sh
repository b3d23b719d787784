#!/usr/bin/env bash
# Configures and builds one configuration: build.sh release|asan
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
jobs=$(nproc)
case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVEL_WERROR=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DTAVEL_WERROR=ON -DTAVEL_SANITIZE=ON
               -DTAVEL_ADAPTERS=OFF -DTAVEL_BENCHMARKS=OFF) ;;
  *) echo "usage: build.sh release|asan" >&2; exit 2 ;;
esac
cmake -S . -B "build/$config" -G Ninja "${flags[@]}" >/dev/null
cmake --build "build/$config" -j "$jobs"
