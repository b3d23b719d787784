#!/usr/bin/env bash
# The screenshot tour: every window of the suite with sample Tamil content, rendered on a
# private X server (Xvfb) with the suite's fonts, one PNG each plus index.html.
#   bash scripts/screens.sh [BUILD-FOLDER [OUT-FOLDER]]     (build/release, build/screens)
# Build the tour first: cmake --build build/release --target tavel-screens
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
out=${2:-$root/build/screens}
tour="$build/ui/tour/tavel-screens"
if [[ ! -x "$tour" ]]; then
  echo "screens.sh: $tour is missing; build the target tavel-screens first" >&2
  exit 2
fi
mkdir -p "$out"
out=$(realpath "$out")
rm -f "$out"/*.png "$out"/index.html

# A home of its own: settings, registry and caches never touch the user's.
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch"/{config,data,cache,registry,runtime}
chmod 700 "$scratch/runtime"

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [[ -s "$scratch/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[[ -s "$scratch/display" ]] || { echo "screens.sh: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$scratch/display")"

env HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    TAVEL_REGISTRY_DIR="$scratch/registry" TAVEL_HOME="$build/home" \
    TAVEL_SHARED_BLOCK="tavel-screens-$$" \
    DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_IM_MODULE= QT_ACCESSIBILITY=0 NO_AT_BRIDGE=1 \
    dbus-run-session -- "$tour" "$out"
echo "screens.sh: $(ls "$out"/*.png | wc -l) pictures in $out (open index.html)"
