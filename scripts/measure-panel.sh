#!/usr/bin/env bash
# Start-up time and memory of the control panel: time from exec to its window mapped on a
# private X server, and its resident memory two seconds after start. Prints the figures of
# each run and their median.
#   bash scripts/measure-panel.sh [BUILD-FOLDER [RUNS]]     (build/release, 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
runs=${2:-5}
panel="$build/panel/app/tavel"
[[ -x "$panel" ]] || { echo "measure-panel.sh: build the target tavel first" >&2; exit 2; }

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 200); do [[ -s "$scratch/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$scratch/display")"
export TAVEL_HOME="$build/home" LD_LIBRARY_PATH="$build/engine/tavrtl"

times=() rss=()
for run in $(seq 1 "$runs"); do
  home="$scratch/home$run"
  mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
  # A fresh user each time: no settings, the fonts extracted on the first start.
  start=$(date +%s%N)
  HOME=$home XDG_RUNTIME_DIR=$home/runtime XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    dbus-run-session -- "$panel" >"$scratch/out$run" 2>&1 &
  session=$!
  while ! xdotool search --onlyvisible --name '^Quorel Tavel$' >/dev/null 2>&1; do
    kill -0 "$session" 2>/dev/null || { cat "$scratch/out$run" >&2; exit 1; }
    sleep 0.005
  done
  shown=$(( ($(date +%s%N) - start) / 1000000 ))
  sleep 2
  pid=$(pgrep -n -x tavel -P "$(pgrep -d, -P "$session")" 2>/dev/null || pgrep -n -x tavel)
  kb=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null; wait "$session" 2>/dev/null || true
  printf 'run %d: window shown after %d ms, resident %d MB\n' "$run" "$shown" $((kb / 1024))
  times+=("$shown") rss+=($((kb / 1024)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf 'median: %d ms to the window, %d MB resident\n' "$(median "${times[@]}")" "$(median "${rss[@]}")"
