#!/usr/bin/env bash
# Installs what is needed, builds, and starts the suite's main job: the typing pad.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tavel-ccache}
# Paths relative to the checkout, so a fresh clone in another folder reuses the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
bash scripts/build.sh release >&2
exec build/release/tools/tavel-type/tavel-type "$@"
