#!/usr/bin/env bash
# Installs what is needed, builds, and starts the suite's main job: the typing pad.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tavel-ccache}
bash scripts/build.sh release >&2
exec build/release/tools/tavel-type/tavel-type "$@"
