#!/usr/bin/env bash
# The converter window end to end: rtfshift opened on a Tavel letter on a private X server,
# driven from the keyboard (target "Unicode", Convert, the "Conversion Done!" box, Quit);
# LibreOffice then reads the converted letter as the expected Tamil text.
# usage: window_e2e_test.sh RTFSHIFT FIXTURE_DIR
set -euo pipefail
rtfshift=$1
fixtures=$2
for tool in Xvfb xdotool soffice; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime" TAVEL_REGISTRY_DIR="$work/registry"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$TAVEL_REGISTRY_DIR" "$work/docs" "$work/out"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$fixtures/tavel_letter.rtf" "$work/docs/"

exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$display_fd" display || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

# Gives `window` the keyboard focus and waits until the X server says it has it (a window
# of the program: Qt may focus a child of its top-level window).
focus() {
  local window=$1
  for _ in $(seq 300); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    local focused
    focused=$(xdotool getwindowfocus 2>/dev/null || true)
    [[ "$focused" == "$window" ]] && return 0
    [[ -n "$focused" ]] && xdotool search --name "Quorel Rich Text Converter" | grep -qx "$focused" && return 0
    sleep 0.1
  done
  echo "window $window never took the focus" >&2
  return 1
}

drive() {
  "$rtfshift" "$work/docs/tavel_letter.rtf" >"$work/window.log" 2>&1 &
  local app=$!
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "Quorel Rich Text Converter" | head -1)
  focus "$window"
  sleep 0.5
  xdotool key alt+t; sleep 0.2
  xdotool type --delay 50 "U"; sleep 0.3   # the target list jumps to "Unicode"
  xdotool key alt+c                       # Convert
  local box
  box=$(timeout 30 xdotool search --sync --onlyvisible --name "Quorel Rich Text Converter" |
        grep -v "^$window\$" | head -1)
  focus "$box"; sleep 0.3
  xdotool key Return                       # "Conversion Done!"
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "Quorel Rich Text Converter" | grep -q "^$box\$" || break
    sleep 0.1
  done
  focus "$window"; sleep 0.3
  xdotool key alt+q                        # Quit
  timeout 20 tail --pid="$app" -f /dev/null || { echo "the window did not close" >&2; kill "$app"; return 1; }
}
drive || { cat "$work/window.log" >&2; exit 1; }

target="$work/docs/Uni_tavel_letter.rtf"
[[ -f "$target" ]] || { echo "FAIL: the window wrote no Uni_tavel_letter.rtf" >&2; cat "$work/window.log" >&2; exit 1; }
timeout 240 soffice "-env:UserInstallation=file://$work/profile" --headless --norestore --nolockcheck \
  --convert-to "txt:Text (encoded):UTF8" --outdir "$work/out" "$target" >"$work/soffice.log" 2>&1 ||
  { cat "$work/soffice.log" >&2; exit 1; }
sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$work/out/Uni_tavel_letter.txt" >"$work/actual.txt"
if diff -u "$fixtures/tavel_letter.txt" "$work/actual.txt"; then
  echo "ok converted through the window and read back by LibreOffice"
else
  echo "FAIL: LibreOffice read other text" >&2
  exit 1
fi
