#!/bin/sh
# Runs as root inside the fresh Debian system that scripts/test-package.sh makes (never on a
# real machine: it installs and purges the package): installs /tmp/duzezerozaradiruzidu.deb
# with apt-get and tries what a user of the installed package does.
# Usage: installed-checks.sh STARTED   (STARTED: the test's start, in seconds since 1970)
set -eu
started=$1
say() { echo "== $(( $(date +%s) - started )) s: $*"; }
fail() { echo "FALLO: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
package=duzezerozaradiruzidu
folder=/usr/lib/$package
user=coordinador
work=/tmp/trabajo
tables="ASIGNOMT ASIGT AULAT CURSOST DIASHORAST DIASHORAST2 GRUPOST PERIODOS PROFT"

say "apt-get install /tmp/$package.deb (dependencies from the archive)"
# apt's own lines go to a log, shown when it fails; its summary is enough otherwise.
apt_get() {
    apt-get -q "$@" >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; fail "apt-get $*"; }
    grep -E "newly installed|^Need to get|^After this operation" /tmp/apt.log || true
}
apt_get update
apt_get install -y "/tmp/$package.deb"
dpkg-query -W -f='${Package} ${Version}\nDepends: ${Depends}\nRecommends: ${Recommends}\n' "$package"

say "ldd: the programs and Qt's platform plugins find every library"
for file in "$folder/DuzezErozaraDiruzidu" "$folder/DuzezErozaraDiruzidu-cli" \
            /usr/lib/*/qt6/plugins/platforms/libqxcb.so /usr/lib/*/qt6/plugins/platforms/libqoffscreen.so; do
    [ -f "$file" ] || fail "falta $file"
    if ldd "$file" | grep -F "not found"; then fail "$file: faltan bibliotecas"; fi
done
ldd "$folder/DuzezErozaraDiruzidu" "$folder/DuzezErozaraDiruzidu-cli" | grep -v -e linux-vdso -e ld-linux

say "the menu entry starts an installed program and its icon is installed"
entry=/usr/share/applications/$package.desktop
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$(readlink -f "$(command -v "$program")")" = "$folder/DuzezErozaraDiruzidu" ] ||
    fail "Exec=$program no lleva a $folder/DuzezErozaraDiruzidu"
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
    [ -f "/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "falta el icono $size de $icon"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "falta el icono SVG de $icon"

say "the recommended packages came along: Qt's Spanish dialogs and the help viewer"
ls /usr/share/qt6/translations/qtbase_es.qm
command -v xchm

useradd --create-home "$user"
mkdir -p "$work/KTEMP" "$work/KTEMP2"
cp "/usr/share/$package/ejemplo/instituto.xml" "$work/"  # the example school the package brings
chown -R "$user:" "$work"
as_user() { runuser -u "$user" -- "$@"; }
cd /

# Runs the batch tool as the user; $status, $work/out and $work/err hold what it did.
cli() {
    status=0
    as_user /usr/bin/DuzezErozaraDiruzidu-cli "$@" >"$work/out" 2>"$work/err" || status=$?
    cat "$work/out" "$work/err"
}

# The nine tables are there, each a dBase IV table (version byte 3).
check_tables() {
    for table in $tables; do
        [ "$(od -An -tx1 -N1 "$1/$table.DBF" 2>/dev/null | tr -d ' ')" = 03 ] ||
            fail "$1/$table.DBF falta o no es una tabla dBase IV"
    done
    [ -f "$1/DIASHORAST2.MDX" ] || fail "falta $1/DIASHORAST2.MDX"
}

say "batch tool: exportar the example school, frame ORD, to --intercambio"
cli exportar "$work/instituto.xml" --marco ORD --intercambio "$work/KTEMP"
[ "$status" = 0 ] || fail "exportar terminó con estado $status"
grep -q "^Proceso finalizado" "$work/out" || fail "exportar no escribió «Proceso finalizado»"
check_tables "$work/KTEMP"
ls -l "$work/KTEMP"

say "batch tool: exportar to the folder in KTEMP, with a summary file"
status=0
as_user env KTEMP="$work/KTEMP2" /usr/bin/DuzezErozaraDiruzidu-cli exportar "$work/instituto.xml" \
    --marco ORD --resumen "$work/resumen.json" >/dev/null || status=$?
[ "$status" = 0 ] || fail "exportar con KTEMP terminó con estado $status"
check_tables "$work/KTEMP2"
grep -q '"resultado": "Proceso finalizado"' "$work/resumen.json" || fail "el resumen no da la exportación por terminada"

say "batch tool: the other exit statuses (1: run stopped, 2: bad command line)"
cli importar "$work/instituto.xml" --intercambio "$work/KTEMP"
[ "$status" = 1 ] || fail "importar sin SOLUC terminó con estado $status, no 1"
grep -q SOLUC "$work/err" || fail "importar sin SOLUC no lo dijo"
cli exportar "$work/instituto.xml" --sin-esta-opcion
[ "$status" = 2 ] || fail "una opción desconocida dio el estado $status, no 2"

say "the manual page covers every option of --help"
manual=$(zcat /usr/share/man/man1/DuzezErozaraDiruzidu-cli.1.gz | sed 's/\\-/-/g')
zcat /usr/share/man/man1/DuzezErozaraDiruzidu.1.gz >/dev/null
options=$(as_user /usr/bin/DuzezErozaraDiruzidu-cli --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "--help no muestra ninguna opción"
for option in $options; do
    printf '%s\n' "$manual" | grep -q -e "$option\\b" || fail "la página de manual no explica $option"
done
for word in KTEMP "ESTADO DE SALIDA" EJEMPLOS FICHEROS; do
    printf '%s\n' "$manual" | grep -q "$word" || fail "la página de manual no tiene $word"
done

say "both programs tell their version, the package's"
version=$(dpkg-query -W -f '${Version}' "$package")
[ "$(as_user /usr/bin/DuzezErozaraDiruzidu --version)" = "DuzezErozaraDiruzidu $version" ] ||
    fail "DuzezErozaraDiruzidu --version no da $version"
[ "$(as_user /usr/bin/DuzezErozaraDiruzidu-cli --version)" = "DuzezErozaraDiruzidu-cli $version" ] ||
    fail "DuzezErozaraDiruzidu-cli --version no da $version"

say "window program: starts offscreen and is still running after 5 s"
mkdir -m 700 /tmp/runtime-$user
chown "$user:" /tmp/runtime-$user
status=0
as_user env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/runtime-$user \
    timeout 5 /usr/bin/DuzezErozaraDiruzidu >"$work/window.log" 2>&1 || status=$?
cat "$work/window.log"
[ "$status" = 124 ] || fail "la ventana terminó con estado $status antes de 5 s"

say "apt-get purge leaves nothing of the package"
apt_get purge -y "$package"
for path in "$folder" /usr/bin/DuzezErozaraDiruzidu /usr/bin/DuzezErozaraDiruzidu-cli "$entry"; do
    [ ! -e "$path" ] && [ ! -L "$path" ] || fail "queda $path"
done
say "all checks passed"
