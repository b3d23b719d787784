#!/usr/bin/env bash
# Installs what is needed, builds, registers the keyboard engine with IBus and starts the
# control panel when a display is present; on a terminal without one, the typing pad.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/tavel-ccache}
# Paths relative to the checkout, so a fresh clone in another folder reuses the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
bash scripts/build.sh release >&2
build=$PWD/build/release

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/tools/tavel-type/tavel-type" "$@"
fi

# The engine's component where ibus-daemon looks for components (the build tree's engine),
# then the daemon re-reads them when it runs.
component_dir=${IBUS_COMPONENT_DIR:-/usr/share/ibus/component}
if [[ -w "$component_dir" ]] || { [[ ! -e "$component_dir" ]] && mkdir -p "$component_dir" 2>/dev/null; }; then
  install -m 644 "$build/ime/ibus/component/tavel.xml" "$component_dir/tavel.xml"
  if command -v ibus >/dev/null && ibus address >/dev/null 2>&1; then
    ibus write-cache >/dev/null 2>&1 || true
    ibus restart >/dev/null 2>&1 || true
  fi
else
  echo "run.sh: cannot write $component_dir; the engine is not registered with IBus" >&2
fi

# The panel finds the engine library of the build tree through the loader's path.
export LD_LIBRARY_PATH="$build/engine/tavrtl${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
exec "$build/panel/app/tavel" "$@"
