#!/bin/sh
# Tries the Debian package the way a school gets it. On this machine: lintian (no error, no
# warning) and desktop-file-validate. Then in a clean minimal Debian system (debootstrap, bookworm
# unless TEST_SUITE names another release): apt-get installs the .deb with its dependencies from
# the archive; an ordinary user runs both programs through their links in /usr/bin (the batch
# tool on the example school the package installs, the window offscreen); the package is then purged.
# The minimal system is made once and kept as a tarball in the build folder; each run unpacks a
# fresh copy. Needs root (debootstrap, chroot, mounts) and deb.debian.org.
# Usage: scripts/test-package.sh   (after scripts/package-debian.sh; SKIP_SETUP=1 skips apt-get
#        here; TEST_SUITE=trixie tries another release; PACKAGE_BUILD=dir, DEBIAN_MIRROR=url)
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
root=$(pwd)
build=${PACKAGE_BUILD:-build-package}
suite=${TEST_SUITE:-bookworm}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
package=duzezerozaradiruzidu
started=$(date +%s)
say() { echo "== $(( $(date +%s) - started )) s: $*"; }

if [ "${SKIP_SETUP:-0}" != 1 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends debootstrap lintian \
        desktop-file-utils
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
deb=$build/${package}_${version}_$(dpkg --print-architecture).deb
[ -n "$version" ] && [ -f "$deb" ] || {
    echo "No hay paquete en $build: ejecute antes scripts/package-debian.sh." >&2
    exit 1
}

say "lintian $deb"
# Information tags are shown without failing: spelling-error-in-binary, for one, takes the Spanish
# "autor" for a misspelt "author".
lintian --fail-on error,warning --display-info "$deb"
say "desktop-file-validate"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/$package.desktop"
say "the example school is in the package, as README and the manual page say"
cmp "$unpacked/usr/share/$package/ejemplo/instituto.xml" examples/instituto.xml

base=$build/chroot-$suite.tar
if [ ! -f "$base" ]; then
    say "debootstrap --variant=minbase $suite (once; kept in $base)"
    rm -rf "$build/chroot-$suite-base"
    debootstrap --variant=minbase "$suite" "$build/chroot-$suite-base" "$mirror" >"$build/debootstrap-$suite.log"
    tar -C "$build/chroot-$suite-base" -cf "$base.part" .
    mv "$base.part" "$base"
    rm -rf "$build/chroot-$suite-base"
fi
say "fresh $suite system in $build/chroot-$suite"
system=$root/$build/chroot-$suite
rm -rf "$system"
mkdir "$system"
tar -C "$system" -xf "$base"
cp /etc/resolv.conf "$system/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' > "$system/usr/sbin/policy-rc.d"  # no services start in here
chmod 755 "$system/usr/sbin/policy-rc.d"
install -m 644 "$deb" "$system/tmp/$package.deb"
cp packaging/installed-checks.sh "$system/tmp/installed-checks.sh"

# The mounts live in a mount namespace of their own: they go when the checks end, however they end.
unshare --mount --propagation private sh -c '
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    exec chroot "$1" /bin/sh /tmp/installed-checks.sh "$2"' sh "$system" "$started"
say "the package passed every check on $suite"
