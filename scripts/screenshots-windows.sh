#!/bin/sh
# Screenshots of the Windows window program under Wine, for a person to look at beside the Linux
# ones (scripts/screenshots.sh): the main window, the frame dialog over a three-frame document,
# "Proceso finalizado" after a real export of the example school and the question when the
# exchange folder is missing, into build-windows/screenshots/. The program runs in a Wine virtual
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

cat > "$work/horario.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<SERVICIO><BLOQUE_DATOS>
<grupo_datos seq="JORNADAS_ESCOLARES" registros="3">
 <grupo_datos seq="ID_1"><dato>ORDINARIA</dato><dato>Jornada ordinaria de mañana</dato><dato>01/09/2024</dato><dato>21/06/2025</dato></grupo_datos>
 <grupo_datos seq="ID_2"><dato>TARDE</dato><dato>Jornada de tarde</dato><dato>15/09/2024</dato><dato>20/06/2025</dato></grupo_datos>
 <grupo_datos seq="ID_3"><dato>INTENSIVA</dato><dato>Jornada intensiva</dato><dato>01/06/2025</dato><dato>30/06/2025</dato></grupo_datos>
</grupo_datos>
<grupo_datos seq="TRAMOS_HORARIOS" registros="5">
 <grupo_datos seq="ID_1"><dato>1</dato><dato>1ª 08:00-08:55</dato><dato>480</dato><dato>535</dato><dato>ORDINARIA</dato></grupo_datos>
 <grupo_datos seq="ID_2"><dato>2</dato><dato>2ª 08:55-09:50</dato><dato>535</dato><dato>590</dato><dato>ORDINARIA</dato></grupo_datos>
 <grupo_datos seq="ID_3"><dato>3</dato><dato>1ª 15:00-15:55</dato><dato>900</dato><dato>955</dato><dato>TARDE</dato></grupo_datos>
 <grupo_datos seq="ID_4"><dato>4</dato><dato>2ª 15:55-16:50</dato><dato>955</dato><dato>1010</dato><dato>TARDE</dato></grupo_datos>
 <grupo_datos seq="ID_5"><dato>5</dato><dato>Recreo 16:50-17:10</dato><dato>1010</dato><dato>1030</dato><dato>TARDE</dato></grupo_datos>
</grupo_datos>
</BLOQUE_DATOS></SERVICIO>
XML
mkdir -p "$work/Documentos"
cp examples/instituto.xml "$work/Documentos/"

rm -f "$shots"/*.bmp
wine explorer /desktop=capturas,1024x768 "$(winepath -w "$preview")" "$(winepath -w "$shots")" \
    "$(winepath -w "$work/horario.xml")" "$(winepath -w "$work/Documentos/instituto.xml")" \
    "$(winepath -w "$work")" </dev/null >/dev/null 2>&1
for name in main-window frame-dialog finished-export exchange-folder-question; do
    [ -f "$shots/$name.bmp" ] || { echo "No se hizo la captura $name" >&2; exit 1; }
    convert "$shots/$name.bmp" "$shots/$name.png"
    rm "$shots/$name.bmp"
done
echo "Capturas en $shots:"
ls -1 "$shots"
