#!/bin/sh
# Runs the same conversions with the Linux and the Windows batch tool (the latter under Wine) and
# fails unless they give the same tables byte for byte, the same import result (but for its
# fecha, the time of the run) and the same exit status and output. Each case: export of a
# document, the stand-in for Horavia, import.
# Usage: scripts/windows-same-results.sh   (after scripts/build-windows.sh; it builds what it
# needs of the Linux side in build/ when that exists, else in build-windows/linux/)
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
windows=$root/build-windows/bin
work=$root/build-windows/same-results

if [ -f build/CMakeCache.txt ]; then
    linux_build=build
else
    linux_build=build-windows/linux
    [ -f "$linux_build/CMakeCache.txt" ] ||
        cmake -S . -B "$linux_build" -G Ninja -DCONVERTER_GUI=OFF >/dev/null
fi
cmake --build "$linux_build" -j2 --target DuzezErozaraDiruzidu-cli horavia-standin nivelex >/dev/null
linux=$root/$linux_build/bin
# The earlier results that the imports keep go to the work folder, not to the user's own data.
export XDG_DATA_HOME="$work/datos"

export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p 2>/dev/null || true
wine cmd.exe /c exit </dev/null >/dev/null 2>&1

# run SIDE CASE COMMAND...: in the case's folder of that side, relative names only, so that both
# sides print the same paths. Status and output go to files beside the folder.
run() {
    side=$1 case=$2 step=$3 program=$4
    shift 4
    folder=$work/$side/$case
    status=0
    if [ "$side" = linux ]; then
        (cd "$folder" && "$linux/$program" "$@") >"$folder.$step.out" 2>"$folder.$step.err" </dev/null ||
            status=$?
    else
        (cd "$folder" && wine "$windows/$program.exe" "$@") >"$folder.$step.out" 2>"$folder.$step.err" \
            </dev/null || status=$?
    fi
    echo "$status" >"$folder.$step.status"
}

convert() {
    case=$1 document=$2
    shift 2
    for side in linux windows; do
        rm -rf "$work/$side/$case"
        mkdir -p "$work/$side/$case/KTEMP"
        cp "$document" "$work/$side/$case/centro.xml"
        run "$side" "$case" export DuzezErozaraDiruzidu-cli exportar centro.xml --intercambio KTEMP "$@"
        run "$side" "$case" solve horavia-standin KTEMP
        run "$side" "$case" import DuzezErozaraDiruzidu-cli importar centro.xml --intercambio KTEMP
        # The time of the run is the one thing that may differ; in the record of the exported
        # document, where and when it was (its name, size and SHA-256 must agree).
        result=$work/$side/$case/ZuzezivedOvivizucentro.xml
        [ ! -f "$result" ] || sed -i 's/ fecha="[^"]*"/ fecha=""/' "$result"
        record=$work/$side/$case/KTEMP/.dzd-origen.ini
        [ ! -f "$record" ] || sed -i 's/^\(ruta\|fecha\)=.*/\1=/' "$record"
    done
}

rm -rf "$work"
mkdir -p "$work"
convert instituto-ord examples/instituto.xml --marco ORD
convert instituto-two-frames examples/instituto.xml --marco INT --marco ORD
convert instituto-int examples/instituto.xml --marco INT
iconv -f UTF-8 -t ISO-8859-1 examples/instituto.xml | sed '1s/UTF-8/ISO-8859-1/' >"$work/instituto-latin1.xml"
convert instituto-latin1 "$work/instituto-latin1.xml" --marco ORD
convert no-frame-chosen examples/instituto.xml
convert import-school fuzz/import_school.xml

# Folders compared as they are, and the tables checked to be there at all.
if diff -r "$work/linux" "$work/windows" >"$work/differences.txt" &&
    [ -n "$(find "$work/windows/instituto-ord/KTEMP" -name '*.DBF')" ] &&
    [ -f "$work/windows/instituto-ord/ZuzezivedOvivizucentro.xml" ]; then
    cases=$(find "$work/linux" -mindepth 1 -maxdepth 1 -type d | wc -l)
    echo "Same results on Linux and Windows: $cases cases (tables, import result, exit status, output)."
else
    echo "The Windows tool gives other results than the Linux one ($work/differences.txt):" >&2
    head -n 40 "$work/differences.txt" >&2
    exit 1
fi
