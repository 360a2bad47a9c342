#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a user, a desktop and a build find there, then
# installs the command line on its own, as the package octavel-cli holds it.
#   install_test.sh BUILD_DIR WITH_WINDOW (1 when the window program was built, else 0)
set -euo pipefail
build=$1
with_window=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

command_line=(
    bin/octavel-cli
    share/man/man1/octavel-cli.1.gz
    share/doc/octavel-cli/copyright
    share/doc/octavel-cli/changelog.gz
    lib/cmake/Octavel/OctavelConfig.cmake
    lib/cmake/Octavel/OctavelConfigVersion.cmake
    lib/cmake/Octavel/OctavelTargets.cmake
    lib/cmake/Octavel/OctavelAddListing.cmake
    lib/cmake/Octavel/OctavelAssembly.cmake
    lib/cmake/Octavel/OctavelNames.cmake
    share/locale/de/LC_MESSAGES/octavel.mo
)
window=(
    bin/octavel
    share/man/man1/octavel.1.gz
    share/doc/octavel/copyright
    share/doc/octavel/changelog.gz
    share/applications/org.octavel.Octavel.desktop
    share/metainfo/org.octavel.Octavel.metainfo.xml
    share/icons/hicolor/scalable/apps/org.octavel.Octavel.svg
)
for size in 16 32 48 64 128 256; do
    window+=("share/icons/hicolor/${size}x${size}/apps/org.octavel.Octavel.png")
done
expect_installed() {
    local prefix=$1 file
    shift
    for file in "$@"; do
        [ -s "$prefix/$file" ] || { echo "not installed: $file"; status=1; }
    done
}
expect_absent() {
    local prefix=$1 file
    shift
    for file in "$@"; do
        [ ! -e "$prefix/$file" ] || { echo "installed without reason: $file"; status=1; }
    done
}

prefix=$work/all
cmake --install "$build" --prefix "$prefix" >/dev/null
expect_installed "$prefix" "${command_line[@]}"
[ -x "$prefix/bin/octavel-cli" ] || { echo "octavel-cli is not executable"; status=1; }
if [ "$with_window" = 1 ]; then
    expect_installed "$prefix" "${window[@]}"
    [ -x "$prefix/bin/octavel" ] || { echo "octavel is not executable"; status=1; }
    # Hints count: a menu that lists Octavel twice is a fault too.
    validation=$(desktop-file-validate "$prefix/share/applications/org.octavel.Octavel.desktop" 2>&1) &&
        [ -z "$validation" ] || { echo "desktop entry: $validation"; status=1; }
    # What software centres read; its id and launchable name the desktop entry.
    validation=$(appstreamcli validate --no-net --no-color "$prefix/share/metainfo/org.octavel.Octavel.metainfo.xml" 2>&1) &&
        ! grep -q '^[EW]:' <<<"$validation" || { echo "AppStream: $validation"; status=1; }
    grep -qF '<launchable type="desktop-id">org.octavel.Octavel.desktop</launchable>' \
        "$prefix/share/metainfo/org.octavel.Octavel.metainfo.xml" || { echo "AppStream does not launch the desktop entry"; status=1; }
    grep -q '^Exec=octavel$' "$prefix/share/applications/org.octavel.Octavel.desktop" || { echo "Exec is not octavel"; status=1; }
    # The newest release a software centre shows is this one.
    grep -m1 '<release ' "$prefix/share/metainfo/org.octavel.Octavel.metainfo.xml" |
        grep -qF "version=\"$("$prefix/bin/octavel-cli" --version | cut -d' ' -f2)\"" ||
        { echo "the AppStream releases do not begin with this version"; status=1; }
else
    expect_absent "$prefix" "${window[@]}"
fi
pages=(octavel-cli)
[ "$with_window" = 1 ] && pages+=(octavel)
# Each reader takes all zcat writes: one that stops early would end zcat by SIGPIPE, which
# pipefail counts as a failure.
for page in "${pages[@]}"; do
    page_file=$prefix/share/man/man1/$page.1.gz
    zcat "$page_file" | grep "^\\.TH ${page^^} 1" >/dev/null || { echo "no manual page inside $page.1.gz"; status=1; }
    if zgrep -q '@[A-Z_]*@' "$page_file"; then
        echo "the manual page $page.1.gz has an unfilled placeholder"; status=1
    fi
done
zcat "$prefix/share/doc/octavel-cli/changelog.gz" | sed -n 1p | grep -q "^octavel ($("$prefix/bin/octavel-cli" --version | cut -d' ' -f2)) " ||
    { echo "the changelog does not begin with this version"; status=1; }

printf 'MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00\xb8' >"$work/sample.bin"
listing=$("$prefix/bin/octavel-cli" "$work/sample.bin" - | od -An -c | tr -s ' ')
wanted=$(printf '0x4D,0x5A,0x90,0x00,0x03,0x00,0x00,0x00,0x04,0x00,0x00,0x00,0xFF,0xFF,0x00,0x00,\r\n0xB8\r\n' | od -An -c | tr -s ' ')
[ "$listing" = "$wanted" ] || { echo "the installed octavel-cli wrote a wrong listing"; status=1; }
"$prefix/bin/octavel-cli" --version | grep -q '^octavel-cli [0-9]' || { echo "no version"; status=1; }

# The installed catalogue is the one octavel-cli finds, wherever the prefix lies.
if locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
    said=$(LC_ALL=de_DE.UTF-8 "$prefix/bin/octavel-cli" "$work/sample.bin" "$work/sample.bin" 2>&1) || true
    [ "$said" = "octavel-cli: Quell und Ziel Datei identisch" ] ||
        { echo "the installed octavel-cli does not speak German under de_DE.UTF-8: $said"; status=1; }
fi

cmake --install "$build" --prefix "$work/cli" --component cli >/dev/null
expect_installed "$work/cli" "${command_line[@]}"
expect_absent "$work/cli" "${window[@]}"

exit $status
