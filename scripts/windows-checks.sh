#!/bin/sh
# The checks of the Windows build under Wine, run by scripts/build-windows.sh inside Xvfb (the
# window program's tests make windows): every test program through ctest (the core, the window's
# model, the Windows-only tests, the Win32 window in its own process and a stand-in for Horavia
# starting the program in host mode), the same results as the Linux tool
# (scripts/windows-same-results.sh), the installer in a fresh prefix
# (scripts/windows-installer-check.sh) and the screenshots (scripts/screenshots-windows.sh).
set -eu
cd "$(dirname "$0")/.."
[ -n "${DISPLAY:-}" ] || { echo "windows-checks.sh needs a display: run it through scripts/build-windows.sh" >&2; exit 1; }
export WINEPREFIX="$(pwd)/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Started first and warmed up with its output sent nowhere: Wine's background services inherit the
# stderr of the first program started, and ctest, which captures it, would wait for them.
wineserver -p 2>/dev/null || true
trap 'WINEPREFIX="$(pwd)/build-windows/wine" wineserver -k 2>/dev/null || true' EXIT
wine cmd.exe /c exit </dev/null >/dev/null 2>&1

ctest --test-dir build-windows --output-on-failure -j2
scripts/windows-same-results.sh
scripts/windows-installer-check.sh
scripts/screenshots-windows.sh
