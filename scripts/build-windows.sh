#!/bin/sh
# Builds the Windows programs (the window program, the batch tool, the stand-in for Horavia, the
# benchmarks), the test programs and the installer on Debian 12 with MinGW-w64 and NSIS, and runs
# the checks under Wine inside Xvfb (scripts/windows-checks.sh). Everything goes to
# build-windows/: the programs with NIVELEX.DBF and VELTRANA.chm beside them in
# build-windows/bin/, the installer DuzezErozaraDiruzidu-<version>-instalar.exe, libxml2 and
# GoogleTest for Windows in build-windows/deps/, the Wine prefix in build-windows/wine/. Run as
# root (or through sudo); safe to run again.
# SKIP_SETUP=1 skips the package installation; SKIP_TESTS=1 only builds (installer included).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-windows
deps=$out/deps

if [ "${SKIP_SETUP:-0}" != 1 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        exec sudo SKIP_SETUP="${SKIP_SETUP:-0}" SKIP_TESTS="${SKIP_TESTS:-0}" "$0" "$@"
    fi
    export DEBIAN_FRONTEND=noninteractive
    # Debian ships no libxml2 for MinGW, but its source package builds as one.
    sources=/etc/apt/sources.list.d/debian-src-for-windows.sources
    if [ ! -f "$sources" ]; then
        cat > "$sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    fi
    apt-get update
    # The Linux build too: the Windows results are compared with its own.
    apt-get install -y --no-install-recommends \
        g++-mingw-w64-x86-64-posix wine64 wine cmake ninja-build googletest dpkg-dev \
        g++ pkg-config libxml2-dev libgtest-dev fp-compiler fp-units-misc \
        librsvg2-bin icoutils nsis xvfb xauth imagemagick fonts-liberation
fi

mkdir -p "$deps"

# libxml2 from Debian's source package, static, without iconv (XmlDocument brings windows-1252).
if [ ! -f "$deps/install/lib/libxml2.a" ]; then
    rm -rf "$deps/libxml2-src" "$deps/libxml2-build"
    mkdir -p "$deps/libxml2-src"
    (cd "$deps/libxml2-src" && apt-get source libxml2 >/dev/null)
    src=$(find "$deps/libxml2-src" -mindepth 1 -maxdepth 1 -type d -name 'libxml2-*' | head -n 1)
    cmake -S "$src" -B "$deps/libxml2-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps/install" -DBUILD_SHARED_LIBS=OFF \
        -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
        -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_HTTP=OFF \
        -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_DEBUG=OFF -DLIBXML2_WITH_TESTS=OFF \
        -DLIBXML2_WITH_PROGRAMS=OFF >/dev/null
    cmake --build "$deps/libxml2-build" -j2
    cmake --install "$deps/libxml2-build" >/dev/null
fi

# GoogleTest from Debian's googletest sources.
if [ ! -f "$deps/install/lib/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$deps/googletest-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps/install" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$deps/googletest-build" -j2
    cmake --install "$deps/googletest-build" >/dev/null
fi

# Wine, with a prefix of its own. The server is started first and warmed up with its output sent
# nowhere: Wine's background services inherit the stderr of the first program started, and a
# harness that captures that stderr would wait for them for many minutes.
export WINEPREFIX="$out/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
    wine wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
fi
wineserver -p 2>/dev/null || true  # already running: keep it
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
# Debian's Wine has no fonts of its own: the window's faces get Liberation Sans, as the Qt window
# does on Linux (app/gui/Application.cpp). Windows not left to a window manager, which Xvfb does
# not have: Wine would otherwise wait for one, about two seconds at every dialog that closes.
reg() { wine reg add "$@" /f </dev/null >/dev/null 2>&1; }
for face in "MS Sans Serif" "Arial"; do
    reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" /t REG_SZ /d "Liberation Sans"
done
reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N

emulator="/usr/bin/env;WINEPREFIX=$WINEPREFIX;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;/usr/bin/wine"
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DDEPS_PREFIX="$deps/install" -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" \
    -DCONVERTER_GUI=OFF
cmake --build "$out" -j2
for file in bin/DuzezErozaraDiruzidu.exe bin/DuzezErozaraDiruzidu-cli.exe bin/NIVELEX.DBF bin/VELTRANA.chm \
    "DuzezErozaraDiruzidu-$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-instalar.exe"; do
    [ -f "$out/$file" ] || { echo "build-windows/$file is missing" >&2; exit 1; }
done

[ "${SKIP_TESTS:-0}" = 1 ] && exit 0
# The window tests need a display: the checks start a Wine server of their own inside Xvfb.
wineserver -k 2>/dev/null || true
wineserver -w
xvfb-run -a -s "-screen 0 1024x768x24" scripts/windows-checks.sh
