#!/bin/sh
# Screenshots of the Windows window program under Wine, for a person to look at beside the Linux
# ones (scripts/screenshots.sh): the main window, the frame dialog over the example school,
# the first open dialog, "Proceso finalizado" after a real export of the example school, the
# question when the exchange folder is missing and the folder dialog it leads to, into build-windows/screenshots/. The program runs in a Wine virtual
# desktop, where Wine draws the windows' frames itself; without a display it starts its own Xvfb.
# Usage: scripts/screenshots-windows.sh   (after scripts/build-windows.sh)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-windows
preview=$out/bin/win32_preview.exe
[ -f "$preview" ] || { echo "Falta $preview: compile primero (scripts/build-windows.sh)." >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
export WINEPREFIX="$out/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
shots=$out/screenshots
mkdir -p "$shots"
work=$(mktemp -d /tmp/capturas.XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/Documentos"
cp examples/instituto.xml "$work/Documentos/"

rm -f "$shots"/*.bmp
wine explorer /desktop=capturas,1024x768 "$(winepath -w "$preview")" "$(winepath -w "$shots")" \
    "$(winepath -w "$work/Documentos/instituto.xml")" "$(winepath -w "$work/Documentos/instituto.xml")" \
    "$(winepath -w "$work")" </dev/null >/dev/null 2>&1
for name in main-window frame-dialog open-dialog finished-export exchange-folder-question folder-dialog; do
    [ -f "$shots/$name.bmp" ] || { echo "No se hizo la captura $name" >&2; exit 1; }
    convert "$shots/$name.bmp" "$shots/$name.png"
    rm "$shots/$name.bmp"
done
echo "Capturas en $shots:"
ls -1 "$shots"
