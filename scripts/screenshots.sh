#!/bin/sh
# Screenshots of the window program under Xvfb, for a person to look at: the main window, the
# time-frame dialog over the example school's two frames, the window inside a host window (an xmessage
# window stands in for Horavia's), the open dialog that an import in host mode starts with, and
# the real window taken through the cycle on the example school (examples/instituto.xml): the
# "Proceso finalizado" box of an export and of an import (after the Horavia stand-in solved the
# timetable), the question shown when the exchange folder is missing and the folder dialog it
# leads to (under an English locale, to show that it speaks Spanish). The runs work in a
# temporary Wine prefix and settings folder, never in the user's own.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build; results in BUILD_DIR/screenshots)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
out="$build/screenshots"
program="$build/bin/DuzezErozaraDiruzidu"
preview="$build/bin/plantihoras_preview"
window="$build/bin/window_preview"
standin="$build/bin/horavia-standin"
for f in "$program" "$preview" "$window" "$standin"; do
    [ -x "$f" ] || { echo "Falta $f: compile primero (cmake --build $build -j2)." >&2; exit 1; }
done
for tool in xvfb-run xwininfo xmessage import; do
    command -v "$tool" >/dev/null || { echo "Falta $tool: sudo apt-get install xvfb xauth x11-utils imagemagick" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d /tmp/instituto.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The example school as a coordinator keeps it, and Horavia's C:\KTEMP under a Wine prefix.
mkdir -p "$work/Documentos" "$work/.wine/dosdevices/c:/KTEMP" "$work/config"
cp examples/instituto.xml "$work/Documentos/"

# Runs inside Xvfb: starts a program, waits for its window by name, captures it, ends it.
cat > "$work/shoot.sh" <<'SH'
#!/bin/sh
set -eu
main="Exportar e importar datos entre Horavia y Veltrana"
windowId() {  # the shown window named $1 (Qt's hidden helper windows carry no class)
    xwininfo -root -tree | grep -F "\"$1\": (\"" | awk '{print $1}' | head -n 1
}
waitFor() {  # waitFor <window name> <pid>: until the window shows, for 30 seconds at most
    i=0
    until [ -n "$(windowId "$1")" ]; do
        i=$((i + 1)); [ $i -lt 300 ] || { echo "No aparece la ventana \"$1\"" >&2; kill "$2"; return 1; }
        sleep 0.1
    done
    sleep 0.5
}
geometry() {  # "x y width height" of window $1 on the screen
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                             /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
shoot() {  # shoot <png> <window name> <command...>
    png=$1; name=$2; shift 2
    "$@" >/dev/null 2>&1 &
    pid=$!
    waitFor "$name" $pid || return 1
    import -window "$(windowId "$name")" "$png"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
}
shootOver() {  # shootOver <png> <window name> <command...>: that window over the main window
    png=$1; name=$2; shift 2
    "$@" >/dev/null 2>&1 &
    pid=$!
    waitFor "$name" $pid || return 1
    set -- $(geometry "$(windowId "$name")") $(geometry "$(windowId "$main")")
    left=$(($1 < $5 ? $1 : $5)); top=$(($2 < $6 ? $2 : $6))
    right=$(($1 + $3 > $5 + $7 ? $1 + $3 : $5 + $7)); bottom=$(($2 + $4 > $6 + $8 ? $2 + $4 : $6 + $8))
    import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$png"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
}
export QT_QPA_PLATFORM=xcb
shoot "$OUT/main-window.png" "$main" "$PROGRAM"
shoot "$OUT/frame-dialog.png" "Planillas, Marcos o Jornadas Horarias" "$PREVIEW" "$WORK/Documentos/instituto.xml"

xmessage -name HostWindow -geometry 660x300 "Horavia" >/dev/null 2>&1 &
host_pid=$!
sleep 1
host=$(xwininfo -root -tree | grep -F '"HostWindow"' | awk '{print $1}' | head -n 1)
"$PROGRAM" abrir "${host#0x}" >/dev/null 2>&1 &
sleep 2
import -window "$host" "$OUT/host-mode.png"
kill $! 2>/dev/null || true
shoot "$OUT/open-dialog.png" "Archivo XML para importar" "$PROGRAM" importar "${host#0x}"
kill $host_pid 2>/dev/null || true

# The cycle in the real window: the message boxes carry the application's title.
run() {  # run <png> exportar|importar [WINEPREFIX]
    png=$1; direction=$2; prefix=${3:-$WORK/.wine}
    shootOver "$png" "DuzezErozaraDiruzidu" env -u KTEMP WINEPREFIX="$prefix" XDG_CONFIG_HOME="$WORK/config" \
        "$WINDOW" "$direction" "$WORK/Documentos/instituto.xml" 1
}
run "$OUT/finished-export.png" exportar
"$STANDIN" "$WORK/.wine/dosdevices/c:/KTEMP" >/dev/null
run "$OUT/finished-import.png" importar
run "$OUT/exchange-folder-question.png" exportar "$WORK/sin-wine"
# The folder dialog that question leads to, under an English system locale: it speaks Spanish.
shootOver "$OUT/folder-dialog.png" "Carpeta de intercambio de Horavia" env -u KTEMP LANG=en_US.UTF-8 \
    LC_ALL=en_US.UTF-8 WINEPREFIX="$WORK/sin-wine" XDG_CONFIG_HOME="$WORK/config" \
    "$WINDOW" exportar "$WORK/Documentos/instituto.xml" 1 carpeta
SH
chmod +x "$work/shoot.sh"
OUT="$out" PROGRAM="$program" PREVIEW="$preview" WINDOW="$window" STANDIN="$standin" WORK="$work" \
    xvfb-run -a -s "-screen 0 1024x768x24" "$work/shoot.sh"
echo "Capturas en $out:"
ls -1 "$out"
