#!/usr/bin/env bash
# Installs what is missing, builds, prepares the sample database with its report layout
# "look.frf" and opens the window in that folder, where the print preview looks for the layout.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --run
scripts/build.sh
root=$(pwd)
export QUILLMERE_DRIVES="$root/build/drives"
if [ ! -f "$QUILLMERE_DRIVES/d/date/look.frf" ]; then
  mkdir -p "$QUILLMERE_DRIVES/d/date"
  build/quillmere-sample "$QUILLMERE_DRIVES/d/date"
  echo "Sample database and report layout written to $QUILLMERE_DRIVES/d/date"
fi
cd "$QUILLMERE_DRIVES/d/date"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/quillmere"
fi
# No display: run under a virtual one and keep a picture of the window.
shot="$root/build/quillmere.png"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" & pid=$!
  sleep 4
  # The window opens at (222, 153), 671 x 467, with no frame on a display without a window manager.
  import -window root -crop 671x467+222+153 +repage "$2"
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
' _ "$root/build/quillmere" "$shot"
echo "No display here: ran the program under Xvfb and saved its window to $shot"
