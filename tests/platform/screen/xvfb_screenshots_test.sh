#!/usr/bin/env bash
# The demo session on a real X display (Xvfb): the form and the comparative report's session on
# screen, grabbed as PNG pictures of the sizes the windows have.
#   xvfb_screenshots_test.sh BIN_DIR DEMO_SCRIPT
set -euo pipefail
bin=$1
script=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run no está instalado"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TOLVEX_HOME="$work/home"
mkdir -p "$TOLVEX_HOME"
TOLVEX_PASSWORD=demo "$bin/tolvex" init --engine sqlite --until 2024-12 --db "$TOLVEX_HOME/demo.db" >/dev/null

unset QT_QPA_PLATFORM
TOLVEX_PASSWORD=demo xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$bin/tolvex" run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol LOCAL \
  --out "$work/out" --screen --script "$script" --screenshots "$work/shots" >"$work/stdout" 2>"$work/stderr" ||
  { cat "$work/stdout" "$work/stderr"; exit 1; }

# A PNG: its signature, then the IHDR chunk with the width and height (big-endian).
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "no es PNG: $1"; return 1; }
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  echo "$w $h"
}
read -r w h < <(png_size "$work/shots/form.png")
echo "form.png: ${w}x${h}"
# The window holds the form's designed client area (806 by 520) under its menu bar.
[ "$w" -ge 806 ] && [ "$h" -ge 520 ] || { echo "tamaño inesperado ${w}x${h}"; exit 1; }
grep -q "wrote: $work/shots/form.png" "$work/stdout" || { cat "$work/stdout"; exit 1; }
# The same window at 1280 by 900, the selection dialog and the calendar.
read -r w h < <(png_size "$work/shots/form-wide.png")
echo "form-wide.png: ${w}x${h}"
[ "$w" -eq 1280 ] && [ "$h" -eq 900 ] || { echo "tamaño inesperado ${w}x${h}"; exit 1; }
for shot in selection calendar; do
  read -r w h < <(png_size "$work/shots/$shot.png")
  echo "$shot.png: ${w}x${h}"
  [ "$w" -gt 100 ] && [ "$h" -gt 100 ] || { echo "$shot.png vacío"; exit 1; }
done
# The report ran on screen: its preview window was open and grabbed.
read -r w h < <(png_size "$work/shots/preview.png")
echo "preview.png: ${w}x${h}"
[ "$w" -gt 0 ] && [ "$h" -gt 0 ] || { echo "preview.png vacío"; exit 1; }
