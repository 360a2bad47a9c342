#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get as a user would, and uses it; removes it
# again afterwards. Needs root. Run with: ctest --test-dir build -L package
set -euo pipefail
build=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "the package test installs a package and needs root"
    exit 77
fi
command -v dpkg-shlibdeps >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dpkg-dev >/dev/null
(cd "$build" && rm -f octavel_*.deb && cpack >/dev/null)
deb=$(ls "$build"/octavel_*.deb)
trap 'apt-get remove -y -qq octavel >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null

/usr/bin/octavel-cli --version
printf 'MZ' | /usr/bin/octavel-cli - - | od -c | grep -q '0   x   4   D   ,   0   x   5   A  \\r  \\n'
[ -f /usr/share/applications/org.octavel.Octavel.desktop ]
[ -f /usr/share/man/man1/octavel-cli.1 ]
