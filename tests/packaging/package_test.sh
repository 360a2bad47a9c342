#!/usr/bin/env bash
# Builds the Debian packages, installs them with apt-get as a user would and uses them: octavel-cli
# alone first, then octavel, then the upgrade from a single package octavel that held octavel-cli
# too. Removes them again afterwards. Needs root. Run with: ctest --test-dir build -L package
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "the package test installs a package and needs root"
    exit 77
fi
# The test removes what it installs; it must never take away what the machine's user installed.
for package in octavel octavel-cli; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        echo "the package $package is installed already; the test would remove it"
        exit 77
    fi
done
export DEBIAN_FRONTEND=noninteractive
command -v dpkg-shlibdeps >/dev/null || apt-get install -y -qq dpkg-dev >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-package.XXXXXX")
remove_packages() { apt-get remove -y -qq octavel octavel-cli >/dev/null 2>&1 || true; }
trap 'remove_packages; rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

(cd "$build" && rm -f octavel_*.deb octavel-cli_*.deb && cpack >/dev/null)
cli_deb=$(ls "$build"/octavel-cli_*.deb)
version=$(dpkg-deb -f "$cli_deb" Version)
window_deb=$(ls "$build"/octavel_*.deb 2>/dev/null || true)

# octavel-cli on its own: no Qt, and a build finds its CMake package.
if dpkg-deb -f "$cli_deb" Depends | grep -i qt; then fail "octavel-cli depends on Qt"; fi
remove_packages
apt-get install -y -qq "$cli_deb" >/dev/null
installed octavel && fail "installing octavel-cli brought octavel along"
/usr/bin/octavel-cli --version
printf 'MZ' | /usr/bin/octavel-cli - - | od -c | grep -q '0   x   4   D   ,   0   x   5   A  \\r  \\n' ||
    fail "octavel-cli wrote a wrong listing"
[ -f /usr/share/man/man1/octavel-cli.1.gz ] || fail "no manual page"
if ldd /usr/bin/octavel-cli | grep -i qt; then fail "octavel-cli links Qt"; fi
head -c 500 /dev/urandom >"$work/asset.bin"
cmake -S "$source_dir/tests/packaging/listing_consumer" -B "$work/consumer" -DASSET="$work/asset.bin" >/dev/null
cmake --build "$work/consumer" --parallel "$(nproc)" >/dev/null
grep -qx 'Octavel_DIR:PATH=/usr/lib/cmake/Octavel' "$work/consumer/CMakeCache.txt" ||
    fail "the build did not find the packaged Octavel"
"$work/consumer/print_asset_cxx" | cmp -s - "$work/asset.bin" || fail "the packaged octavel_add_listing() embedded other bytes"

if [ -n "$window_deb" ]; then
    # octavel: the window program, which keeps octavel-cli installed.
    dpkg-deb -f "$window_deb" Depends | grep -qF "octavel-cli (= $version)" ||
        fail "octavel does not depend on octavel-cli $version"
    apt-get install -y -qq "$window_deb" >/dev/null
    [ -x /usr/bin/octavel ] || fail "no window program"
    [ -f /usr/share/applications/org.octavel.Octavel.desktop ] || fail "no desktop entry"
    [ -f /usr/share/icons/hicolor/scalable/apps/org.octavel.Octavel.svg ] || fail "no icon"
    [ -f /usr/share/man/man1/octavel.1.gz ] || fail "no manual page for octavel"
    [ -f /usr/share/metainfo/org.octavel.Octavel.metainfo.xml ] || fail "no AppStream metadata"
    dpkg-deb -f "$window_deb" Recommends Depends | grep -q 'qt6-translations-l10n' ||
        fail "octavel neither depends on nor recommends Qt's translations"
    remove_packages

    # A user of the single package octavel, which held octavel-cli, upgrades and keeps it.
    old=$work/old-octavel
    mkdir -p "$old/DEBIAN" "$old/usr/bin" "$old/usr/share/man/man1"
    printf '#!/bin/sh\necho octavel-cli 0.1.0\n' >"$old/usr/bin/octavel-cli"
    chmod 755 "$old/usr/bin/octavel-cli"
    cp /dev/null "$old/usr/share/man/man1/octavel-cli.1"
    printf 'Package: octavel\nVersion: 0.1.0\nArchitecture: %s\nMaintainer: The Octavel developers <octavel@octavel.org>\nDescription: the package octavel before octavel-cli came on its own\n' \
        "$(dpkg --print-architecture)" >"$old/DEBIAN/control"
    dpkg-deb --build --root-owner-group "$old" "$work/octavel_0.1.0.deb" >/dev/null
    dpkg -i "$work/octavel_0.1.0.deb" >/dev/null
    # octavel-cli first, so that it takes over files the old octavel still holds.
    dpkg -i --auto-deconfigure "$cli_deb" "$window_deb" >"$work/upgrade.log" 2>&1 ||
        { cat "$work/upgrade.log"; fail "the upgrade from the single package failed"; }
    installed octavel || fail "octavel is not installed after the upgrade"
    /usr/bin/octavel-cli --version | grep -qx "octavel-cli $version" || fail "the upgrade did not bring the new octavel-cli"
fi

exit $status
