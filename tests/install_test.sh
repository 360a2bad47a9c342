#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a user and a desktop find there.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/octavel-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
    bin/octavel
    bin/octavel-cli
    share/applications/org.octavel.Octavel.desktop
    share/icons/hicolor/scalable/apps/org.octavel.Octavel.svg
    share/man/man1/octavel-cli.1
)
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/org.octavel.Octavel.png")
done
status=0
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || { echo "not installed: $file"; status=1; }
done
[ -x "$prefix/bin/octavel" ] && [ -x "$prefix/bin/octavel-cli" ] || { echo "programs not executable"; status=1; }

desktop-file-validate "$prefix/share/applications/org.octavel.Octavel.desktop" || status=1
grep -q '^Exec=octavel$' "$prefix/share/applications/org.octavel.Octavel.desktop" || { echo "Exec is not octavel"; status=1; }
if grep -q '@[A-Z_]*@' "$prefix/share/man/man1/octavel-cli.1"; then
    echo "the manual page has an unfilled placeholder"; status=1
fi

printf 'MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00\xb8' >"$prefix/sample.bin"
listing=$("$prefix/bin/octavel-cli" "$prefix/sample.bin" - | od -An -c | tr -s ' ')
wanted=$(printf '0x4D,0x5A,0x90,0x00,0x03,0x00,0x00,0x00,0x04,0x00,0x00,0x00,0xFF,0xFF,0x00,0x00,\r\n0xB8\r\n' | od -An -c | tr -s ' ')
[ "$listing" = "$wanted" ] || { echo "the installed octavel-cli wrote a wrong listing"; status=1; }
"$prefix/bin/octavel-cli" --version | grep -q '^octavel-cli [0-9]' || { echo "no version"; status=1; }

exit $status
