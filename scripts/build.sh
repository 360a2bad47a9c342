# Sourced by run.sh and test.sh: installs what Octavel needs from Debian, then configures and
# builds it in build/.
set -euo pipefail

octavel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
octavel_build="$octavel_root/build"

# Debian 12 packages for building, testing and running Octavel.
octavel_packages=(g++ make cmake libgtest-dev qt6-base-dev qt6-translations-l10n
    desktop-file-utils appstream lintian xvfb x11-utils xdotool strace ninja-build clang gettext
    locales)

install_missing_packages() {
    local missing=() package
    for package in "${octavel_packages[@]}"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Octavel needs packages that are not installed. Run this, then try again:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]} ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
}

# timed WHAT COMMAND...: runs a program and says how long it took, also when it fails, so that
# a run can be held against CI's time limit part by part; the line goes to the file
# $OCTAVEL_TIMES as well, where set. Not for shell functions: errexit does not hold in them here.
timed() {
    local what=$1 start=$SECONDS status=0 line
    shift
    "$@" || status=$?
    line="$what: $((SECONDS - start)) s"
    echo "octavel: $line" >&2
    if [ -n "${OCTAVEL_TIMES:-}" ]; then echo "$line" >>"$OCTAVEL_TIMES"; fi
    return $status
}

# The locales whose messages the tests read: German, English beside C.UTF-8, and French, a
# language the system speaks and octavel-cli does not.
octavel_test_locales=(de_DE en_US fr_FR)

provide_test_locales() {
    local locale
    for locale in "${octavel_test_locales[@]}"; do
        locale -a 2>/dev/null | grep -qx "$locale.utf8" && continue
        if [ "$(id -u)" -ne 0 ]; then
            echo "octavel: no locale $locale.UTF-8, so the tests of its messages skip; as root:" >&2
            echo "  localedef -i $locale -f UTF-8 $locale.UTF-8" >&2
            continue
        fi
        localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    done
}

build_octavel() {
    install_missing_packages
    timed "configure" cmake -S "$octavel_root" -B "$octavel_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    timed "build" cmake --build "$octavel_build" --parallel "$(nproc)"
}
