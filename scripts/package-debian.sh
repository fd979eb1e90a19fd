#!/bin/sh
# Builds the Debian package of both programs (for Debian 12 and Ubuntu 24.04) in build-package/:
# installs what the build needs, builds with Debian's hardening flags, stages what packaging/
# installs, works out the library dependencies with dpkg-shlibdeps and packs
# build-package/duzezerozaradiruzidu_<version>_<arch>.deb. The version is project()'s in
# CMakeLists.txt; packaging/debian/changelog must have an entry for it.
# Usage: scripts/package-debian.sh   (SKIP_SETUP=1 skips the apt-get step;
#        PACKAGE_BUILD=dir builds elsewhere). Installing needs root or sudo; building does not.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=${PACKAGE_BUILD:-build-package}
package=duzezerozaradiruzidu
umask 022

if [ "${SKIP_SETUP:-0}" != 1 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    # libgtest-dev and libchm-dev only because configuring the tree looks for the tests' libraries.
    needs="cmake ninja-build g++ pkg-config libxml2-dev qt6-base-dev libxcb1-dev fp-compiler
           fp-units-misc librsvg2-bin dpkg-dev libgtest-dev libchm-dev"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y \
        --no-install-recommends $needs
fi

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONVERTER_PACKAGE=ON \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build" -j2 --target DuzezErozaraDiruzidu DuzezErozaraDiruzidu-cli nivelex help_file \
    package_files

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
logged=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
if [ "$logged" != "$version" ]; then
    echo "packaging/debian/changelog ends at version $logged, CMakeLists.txt says $version:" \
         "add an entry for $version at the top of the changelog." >&2
    exit 1
fi

stage=$root/$build/stage
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build"
# As dh_strip does; the symbols stay in the build folder's programs.
for program in "$stage/usr/lib/$package"/DuzezErozaraDiruzidu*; do
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$program"
done

# dpkg-shlibdeps and dpkg-gencontrol read debian/control and debian/changelog from the folder
# they run in.
control=$root/$build/control
rm -rf "$control"
mkdir -p "$control/debian" "$stage/DEBIAN"
cp packaging/debian/control packaging/debian/changelog "$control/debian/"
(
    cd "$control"
    dpkg-shlibdeps -Tdebian/substvars "$stage/usr/lib/$package/DuzezErozaraDiruzidu" \
        "$stage/usr/lib/$package/DuzezErozaraDiruzidu-cli"
    dpkg-gencontrol -v"$version" -P"$stage" -Tdebian/substvars -fdebian/files
)
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 md5sum) > "$stage/DEBIAN/md5sums"

arch=$(sed -n 's/^Architecture: //p' "$stage/DEBIAN/control")
deb=$build/${package}_${version}_${arch}.deb
rm -f "$build/${package}"_*.deb
# File times no later than the changelog's entry, so that the same sources give the same package.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/debian/changelog -S Timestamp) \
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb"
echo "Paquete: $deb"
dpkg-deb -f "$deb" Version Depends Recommends
