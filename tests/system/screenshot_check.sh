#!/usr/bin/env bash
# tests/system/screenshot_check.sh REPO
# Real screenshots (Xvfb, Wine's virtual desktop, through tools/screenshot) of
# windows that open over the main window: a message box (F1 without a browser
# gives "Kein Browser!") and the deletion confirmation "Sind Sie sicher?" of the
# sample result. The box lies centred on the screen, as the main window does;
# a box that the platform never drew shows as one flat colour there.
# tools/screenshot lays every mapped window, read from the window itself, over
# the screen (Wine 8 on Xvfb leaves a window that lies wholly inside another
# window of the same process black on the screen, though the window holds the
# right pixels), so this checks what Varnix drew into the box.
# Exit 77 (skipped) without Xvfb and its tools, or with VX_SCREENSHOT_CHECK=0.
set -uo pipefail
repo="${1:?usage: screenshot_check.sh REPO}"
for tool in Xvfb xwd convert xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool fehlt: übersprungen"; exit 77; }
done
[ "${VX_SCREENSHOT_CHECK:-1}" = 1 ] || { echo "VX_SCREENSHOT_CHECK=0: übersprungen"; exit 77; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export VX_SHOT_WAIT=3 VX_SHOT_TIMEOUT=90 VX_SHOT_NOBUILD=1

# Colours in the centre of the screen, where the box is.
centre_colours() {
  convert "$1" -gravity center -crop 160x50+0+0 +repage -format %k info:
}

fail=0
check() {  # name png
  local n
  n=$(centre_colours "$2")
  if [ "${n:-0}" -le 2 ]; then
    echo "FEHLER: $1 ist eine einfarbige Fläche ($n Farben): $2"
    cp "$2" "${VX_SHOT_KEEP:-/tmp}/screenshot_check-$1.png" 2>/dev/null || true
    fail=1
  else
    echo "ok: $1 ($n Farben)"
  fi
}

VX_SHOT_KEYS="F1" "$repo/tools/screenshot" "$out/box.png" -- >/dev/null && check meldung "$out/box.png"
# The sample result: mark the first entry of the listed kind and continue.
VX_SHOT_KEYS="Tab space alt+w" "$repo/tools/screenshot" "$out/ask.png" -- /E Beispiel >/dev/null &&
  check bestaetigung "$out/ask.png"
exit $fail
