#!/bin/sh
# Checks the Windows installer (build-windows/DuzezErozaraDiruzidu-<version>-instalar.exe) in a
# fresh Wine prefix: a silent install into a folder that already holds the school's NIVELEX.DBF
# (kept), the installed batch tool exporting the example school (the same tables as the build's
# own tool), the window program's version, the Start-menu entry and the Add/Remove Programs entry;
# a silent uninstall that removes the program's files and entries but leaves the school's
# NIVELEX.DBF; and an install into an empty folder, whose uninstall leaves nothing behind.
# Run by scripts/build-windows.sh after the build; needs wine.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-windows
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$out/DuzezErozaraDiruzidu-$version-instalar.exe
[ -f "$installer" ] || { echo "Falta $installer: compile primero (scripts/build-windows.sh)." >&2; exit 1; }

export WINEPREFIX="$out/wine-installer" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Its own server, not kept running: the silent uninstaller returns before it has finished, and
# "wineserver -w" waits for it only when the server ends with the last program.
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
wine wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
work=$(mktemp -d /tmp/instalador.XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
drive=$WINEPREFIX/drive_c

fail() { echo "windows-installer-check: $*" >&2; exit 1; }
# Runs a Windows program; its output goes to files, never to a pipe that Wine's services could
# keep open.
run() { wine "$@" >"$work/out" 2>"$work/err" </dev/null; }
registered() { wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\DuzezErozaraDiruzidu' \
                   >/dev/null 2>&1 </dev/null; }
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/DuzezErozaraDiruzidu.lnk"
files="DuzezErozaraDiruzidu.exe DuzezErozaraDiruzidu-cli.exe VELTRANA.chm Desinstalar-DuzezErozaraDiruzidu.exe"

# The school's own list: a valid table of another date than the one the program brings.
mkdir -p "$drive/Horavia" "$drive/KTEMP" "$drive/KTEMP-build"
cp "$out/bin/NIVELEX.DBF" "$drive/Horavia/NIVELEX.DBF"
printf '\143\014\037' | dd of="$drive/Horavia/NIVELEX.DBF" bs=1 seek=1 conv=notrunc 2>/dev/null
cp "$drive/Horavia/NIVELEX.DBF" "$work/school-nivelex.dbf"
cmp -s "$work/school-nivelex.dbf" "$out/bin/NIVELEX.DBF" && fail "la NIVELEX.DBF del centro no se distingue"

run "$installer" /S '/D=C:\Horavia' || fail "la instalación silenciosa terminó con $?"
wineserver -w
for file in $files; do [ -f "$drive/Horavia/$file" ] || fail "no se instaló $file"; done
cmp -s "$work/school-nivelex.dbf" "$drive/Horavia/NIVELEX.DBF" || fail "la instalación sustituyó la NIVELEX.DBF del centro"
[ -f "$menu" ] || fail "falta la entrada del menú Inicio"
registered || fail "falta la entrada de Agregar o quitar programas"
[ ! -e "$drive/Horavia/Horavia.ini" ] || fail "la instalación dejó un Horavia.ini"

run 'C:\Horavia\DuzezErozaraDiruzidu.exe' --version
grep -qx "DuzezErozaraDiruzidu $version" "$work/out" || fail "la versión del programa instalado: $(cat "$work/out")"
document=$(winepath -w examples/instituto.xml)
run 'C:\Horavia\DuzezErozaraDiruzidu-cli.exe' exportar "$document" --marco ORD --intercambio 'C:\KTEMP' ||
    fail "la exportación con el programa instalado terminó con $?: $(cat "$work/err")"
head -n 1 "$work/out" | grep -q '^Proceso finalizado' || fail "la exportación no dice Proceso finalizado"
run "$out/bin/DuzezErozaraDiruzidu-cli.exe" exportar "$document" --marco ORD --intercambio 'C:\KTEMP-build' \
    --nivelex 'C:\Horavia\NIVELEX.DBF' || fail "la exportación de referencia terminó con $?"
for table in ASIGNOMT PROFT AULAT CURSOST GRUPOST ASIGT DIASHORAST DIASHORAST2 PERIODOS; do
    [ -f "$drive/KTEMP/$table.DBF" ] || fail "falta la tabla $table"
    cmp -s "$drive/KTEMP/$table.DBF" "$drive/KTEMP-build/$table.DBF" || fail "la tabla $table no es la esperada"
done

run 'C:\Horavia\Desinstalar-DuzezErozaraDiruzidu.exe' /S || fail "la desinstalación terminó con $?"
wineserver -w  # the uninstaller goes on from a copy of itself
for file in $files; do [ ! -e "$drive/Horavia/$file" ] || fail "la desinstalación dejó $file"; done
cmp -s "$work/school-nivelex.dbf" "$drive/Horavia/NIVELEX.DBF" || fail "la desinstalación quitó la NIVELEX.DBF del centro"
[ ! -e "$menu" ] || fail "la desinstalación dejó la entrada del menú Inicio"
registered && fail "la desinstalación dejó la entrada de Agregar o quitar programas"

# An empty folder: the program's own NIVELEX.DBF comes and goes with it, and so does the folder.
run "$installer" /S '/D=C:\Nueva' || fail "la segunda instalación terminó con $?"
wineserver -w
cmp -s "$out/bin/NIVELEX.DBF" "$drive/Nueva/NIVELEX.DBF" || fail "no se instaló la NIVELEX.DBF del programa"
run 'C:\Nueva\Desinstalar-DuzezErozaraDiruzidu.exe' /S || fail "la segunda desinstalación terminó con $?"
wineserver -w
[ ! -e "$drive/Nueva" ] || fail "la desinstalación dejó $(ls "$drive/Nueva")"
echo "windows-installer-check: instalación, exportación y desinstalación correctas"
