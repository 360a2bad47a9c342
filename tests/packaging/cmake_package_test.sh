#!/usr/bin/env bash
# Builds and installs Octavel without its window into a temporary prefix, then builds a project of
# its own (listing_consumer) that embeds a file through octavel_add_listing(): against that prefix,
# and through add_subdirectory; in C and C++ together, in each alone, and with ASM. Checks the
# embedded bytes and what their declarations say of them, that a build with nothing changed does
# nothing, that a changed asset, option or octavel-cli lists the file again, that new bytes of the
# same size compile and assemble their definitions again but no file that includes only their
# declarations, and that the bytes FORM incbin includes are assembled again when the asset
# changes and only then. The asset's path holds blanks, quotes and a letter beyond ASCII.
#   cmake_package_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-cmake-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
status=0
fail() { echo "FAILED: $*"; status=1; }
source "$source_dir/tests/packaging/misuse_calls.sh"

configure() { cmake "$@" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }; }
build() { cmake --build "$1" --parallel "$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }; }
# The headers the last build wrote, as "target header" pairs in one sorted line.
listed() { sed -n 's/.*Listing .* as \(.*\) for \(.*\)$/\2 \1/p' "$work/build.log" | sort | paste -sd ' '; }
every_listing="print_asset_c asset.h print_asset_c asset_asm.h print_asset_c asset_incbin.h print_asset_c asset_part.h print_asset_c asset_string.h print_asset_c stdio.h print_asset_cxx asset.h print_asset_cxx asset_asm.h print_asset_cxx asset_incbin.h print_asset_cxx asset_string.h print_asset_cxx asset_texts.h shared_asset assets/v1/shared.h shared_asset count_long.h shared_asset count_size.h shared_asset tally.h"
# Whether the languages ("C;CXX", "CXX;ASM", ...) hold one.
has() { [[ ";$1;" == *";$2;"* ]]; }
expect_listed() {
    local what=$1 wanted=$2 got
    got=$(listed)
    [ "$got" = "$wanted" ] || fail "$what: listed [$got], not [$wanted]"
}
# The files the last build compiled or assembled, as "target file" pairs in one sorted line; a
# listing's definition by its own name, such as asset.c or asset_asm.s, whether ASM or the C
# compiler's command assembled it. Makefiles and Ninja log them alike.
compiled() {
    sed -n -e 's#.*Building \(C\|CXX\|ASM\) object CMakeFiles/\([^/]*\)\.dir/\(.*\)\.o$#\2 \3#p' \
        -e 's#.*Assembling \(.*\) for \(.*\)$#\2 \1#p' "$work/build.log" |
        sed 's# octavel_listings/[^/]*/# #' | sort | paste -sd ' '
}
expect_compiled() {
    local what=$1 wanted=$2 got
    got=$(compiled)
    [ "$got" = "$wanted" ] || fail "$what: compiled [$got], not [$wanted]"
}
# What a change compiles again in a consumer of these languages ("C;CXX", C, CXX, with ASM or
# not): with "bytes", of the asset, the definitions, the assembled ones among them, and the files
# that include a HEADER_ONLY header; with "size" every file that includes a listing besides; with
# "tool", of octavel-cli, what "bytes" does but for the bytes FORM incbin includes.
changed_asset_compiles() {
    local languages=$1 change=$2 definition=c files=()
    has "$languages" C || definition=cpp
    if has "$languages" C; then
        files+=("print_asset_c asset.$definition" "print_asset_c asset_string.$definition"
            "print_asset_c stdio.$definition" "print_asset_c print_asset.c" "print_asset_c asset_asm.s")
        [ "$change" = tool ] || files+=("print_asset_c asset_incbin.s")
        [ "$change" = size ] && files+=("print_asset_c asset_checks.c" "shared_asset shared_c.c")
    fi
    if has "$languages" CXX; then
        # A target of C++ alone compiles its bytes as C++.
        files+=("print_asset_cxx asset.cpp" "print_asset_cxx print_asset.cpp"
            "print_asset_cxx asset_asm.s")
        [ "$change" = tool ] || files+=("print_asset_cxx asset_incbin.s")
        [ "$change" = size ] && files+=("shared_asset shared_cxx.cpp")
    fi
    files+=("shared_asset count_long.$definition" "shared_asset count_size.$definition"
        "shared_asset shared.$definition" "shared_asset tally.$definition")
    [ "$change" = size ] && files+=("shared_asset shared_main.c")
    printf '%s\n' "${files[@]}" | sort | paste -sd ' '
}
expect_no_work() {
    if grep -E 'Listing|Building|Assembling|Linking' "$work/build.log"; then fail "$1: a build with nothing changed did work"; fi
}
expect_no_qt() {
    if grep '^Qt6' "$1/CMakeCache.txt"; then fail "$2 looked for Qt"; fi
}
check_programs() {
    local programs=$1 languages=$2 what=$3 texts
    if has "$languages" C; then
        "$programs/print_asset_c" | cmp -s - "$asset" || fail "$what: the C program holds other bytes"
        "$programs/print_asset_c" part | cmp -s - <(tail -c +17 "$asset" | head -c 100) ||
            fail "$what: the C program's range holds other bytes"
        "$programs/print_asset_c" string | cmp -s - "$asset" || fail "$what: the C program's string literals hold other bytes"
        "$programs/print_asset_c" asm | cmp -s - "$asset" || fail "$what: the C program's assembled listing holds other bytes"
        "$programs/print_asset_c" incbin | cmp -s - <(tail -c +17 "$asset" | head -c 100) ||
            fail "$what: the C program's included range holds other bytes"
    fi
    if has "$languages" CXX; then
        "$programs/print_asset_cxx" | cmp -s - "$asset" || fail "$what: the C++ program holds other bytes"
        "$programs/print_asset_cxx" string | cmp -s - "$asset" || fail "$what: the C++ program's string literals hold other bytes"
        "$programs/print_asset_cxx" asm | cmp -s - "$asset" || fail "$what: the C++ program's assembled listing holds other bytes"
        "$programs/print_asset_cxx" incbin | cmp -s - "$asset" || fail "$what: the C++ program's included bytes are others"
        texts=$programs/octavel_listings/print_asset_cxx/include/asset_texts.h
        # shellcheck disable=SC1003,SC2016 # the texts are meant literally
        "$tool" --quiet --c-array=asset_texts --line-end lf '--value-prefix= 0x' '--line-suffix=;' '--line-prefix=[ ${x} $<1:y> \' "$asset" - |
            cmp -s - "$texts" || fail "$what: the texts did not reach octavel-cli as given"
    fi
    "$programs/shared_asset" | cmp -s - "$asset" || fail "$what: the program of one shared asset holds other bytes"
}
# The definitions are compiled as C where the project has it, else as C++.
check_definitions() {
    local programs=$1 languages=$2 what=$3 definition=c
    has "$languages" C || definition=cpp
    for name in shared tally count_long count_size; do
        [ -f "$programs/octavel_listings/shared_asset/$name.$definition" ] ||
            fail "$what: the definition of $name is no $definition file"
    done
}
# A byte of the asset replaced in place, then one appended; each time the build compiles what
# changed_asset_compiles says.
check_changes() {
    local programs=$1 languages=$2 what=$3
    printf '\x5A\xA5' | dd of="$asset" bs=1 seek=2000 conv=notrunc status=none
    build "$programs"
    expect_compiled "$what: bytes changed" "$(changed_asset_compiles "$languages" bytes)"
    check_programs "$programs" "$languages" "$what: bytes changed"
    printf 'appended' >>"$asset"
    build "$programs"
    expect_compiled "$what: size changed" "$(changed_asset_compiles "$languages" size)"
    check_programs "$programs" "$languages" "$what: size changed"
}

asset="$work/an \"odd\" 'asset' ü.bin"
# Longer than the 4095 characters -pedantic lets a C string literal have.
head -c 5000 /dev/urandom >"$asset"

# Octavel without its window, installed.
prefix=$work/prefix
configure -S "$source_dir" -B "$work/octavel" -DOCTAVEL_BUILD_GUI=OFF -DBUILD_TESTING=OFF
expect_no_qt "$work/octavel" "the build without the window"
build "$work/octavel"
cmake --install "$work/octavel" --prefix "$prefix" >/dev/null
tool=$prefix/bin/octavel-cli

# A project that finds the installed Octavel.
consumer=$work/consumer
configure -S "$source_dir/tests/packaging/listing_consumer" -B "$consumer" -DCMAKE_PREFIX_PATH="$prefix" -DASSET="$asset"
build "$consumer"
expect_listed "first build" "$every_listing"
check_programs "$consumer" "C;CXX" "first build"
check_definitions "$consumer" "C;CXX" "first build"
build "$consumer"
expect_no_work "second build"
configure -S "$source_dir/tests/packaging/listing_consumer" -B "$consumer"
build "$consumer"
expect_no_work "configured again"

# A layout of the definition alone leaves its header and the files that include it be; any
# number of values to a line that octavel-cli takes reaches it.
listing_line='^    (0x[0-9A-F]{2},)+'$'\r''$'
for per_line in 32 1 4096; do
    configure -S "$source_dir/tests/packaging/listing_consumer" -B "$consumer" -DASSET_BYTES_PER_LINE=$per_line
    build "$consumer"
    expect_listed "$per_line bytes per line" "print_asset_cxx asset.h"
    expect_compiled "$per_line bytes per line" "print_asset_cxx asset.cpp"
    # Nothing but values and line suffixes, and per_line of them.
    line=$(grep -m1 '^    0x' "$consumer/octavel_listings/print_asset_cxx/asset.cpp")
    [[ $line =~ $listing_line && ${#line} -eq $((4 + 5 * per_line + 1)) ]] ||
        fail "the C++ listing has not $per_line values to a line"
    check_programs "$consumer" "C;CXX" "$per_line bytes per line"
done

check_changes "$consumer" "C;CXX" "installed"
expect_listed "asset changed" "$every_listing"

touch "$tool"
build "$consumer"
expect_listed "octavel-cli changed" "$every_listing"
expect_compiled "octavel-cli changed" "$(changed_asset_compiles "C;CXX" tool)"

# Another Octavel, whose octavel-cli is older than the headers.
cp -a "$prefix" "$work/other-prefix"
configure -S "$source_dir/tests/packaging/listing_consumer" -B "$consumer" -DOctavel_DIR="$work/other-prefix/lib/cmake/Octavel"
build "$consumer"
expect_listed "another Octavel" "$every_listing"

# Ninja learns from the listing's command that the header kept its time.
if command -v ninja >/dev/null; then
    configure -S "$source_dir/tests/packaging/listing_consumer" -B "$work/ninja" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DASSET="$asset"
    build "$work/ninja"
    check_programs "$work/ninja" "C;CXX" "Ninja"
    build "$work/ninja"
    expect_no_work "Ninja's second build"
    check_changes "$work/ninja" "C;CXX" "Ninja"
else
    echo "ninja is not installed: the listings are built with Makefiles alone"
fi

# Projects of one language, C and then C++ (or those given): check_one_language FOLDER_PREFIX
# WHAT ARGUMENT..., the arguments telling the consumer where Octavel is.
check_one_language() {
    local prefix_folder=$1 what=$2 languages folder
    shift 2
    for languages in ${LANGUAGE_SETS:-C CXX}; do
        folder=$prefix_folder${languages/;/-}
        configure -S "$source_dir/tests/packaging/listing_consumer" -B "$folder" \
            -DCONSUMER_LANGUAGES="$languages" -DASSET="$asset" "$@"
        build "$folder"
        check_programs "$folder" "$languages" "$languages alone$what"
        check_definitions "$folder" "$languages" "$languages alone$what"
        check_changes "$folder" "$languages" "$languages alone$what"
    done
}

check_one_language "$work/" "" -DCMAKE_PREFIX_PATH="$prefix"
# With ASM enabled, ASM assembles the listings, with Makefiles and with Ninja.
LANGUAGE_SETS="C;ASM" check_one_language "$work/" "" -DCMAKE_PREFIX_PATH="$prefix"
if command -v ninja >/dev/null; then
    LANGUAGE_SETS="CXX;ASM" check_one_language "$work/ninja-" " with Ninja" -G Ninja -DCMAKE_PREFIX_PATH="$prefix"
fi

# The source that includes a file's bytes names any path: blanks, quotes, a backslash, ";", "$<",
# "@" and letters beyond ASCII reach the assembler as they are, though octavel_add_listing() takes
# no SOURCE with some of them.
odd_folder="$work/a \\ \"b\" 'c' \$<d> @e@ ü;f"
mkdir -p "$odd_folder"
head -c 300 /dev/urandom >"$odd_folder/bytes.bin"
cat >"$work/incbin.cmake" <<'EOF'
include("${PACKAGE}/OctavelAssembly.cmake")
_octavel_write_incbin_source("${OUTPUT}" NAME odd FILE "${FILE}" LENGTH_TYPE size_t)
EOF
cmake -DPACKAGE="$prefix/lib/cmake/Octavel" -DOUTPUT="$work/odd.s" -DFILE="$odd_folder/bytes.bin" \
    -P "$work/incbin.cmake"
printf '%s\n' '#include <stdio.h>' 'extern const unsigned char odd[]; extern const size_t odd_len;' \
    'int main(void) { return fwrite(odd, 1, odd_len, stdout) == odd_len ? 0 : 1; }' >"$work/odd.c"
if cc -Wl,--fatal-warnings -o "$work/odd" "$work/odd.c" "$work/odd.s" >"$work/odd.log" 2>&1; then
    "$work/odd" | cmp -s - "$odd_folder/bytes.bin" || fail "the bytes of an odd path are others"
else
    fail "the source that includes an odd path did not assemble: $(cat "$work/odd.log")"
fi

# Wrong calls stop at configure time and say why.
expect_refused <<'EOF'
octavel_add_listing(user NAME logo)|octavel_add_listing(user): SOURCE is missing.
octavel_add_listing(user SOURCE logo.png)|octavel_add_listing(user): NAME is missing.
octavel_add_listing(user SOURCE logo.png NAME logo LINE_END cr)|octavel_add_listing(user): LINE_END is "cr", not lf or crlf.
octavel_add_listing(user SOURCE logo.png NAME my-logo)|octavel_add_listing(user): NAME "my-logo" is not a C identifier.
octavel_add_listing(user SOURCE logo.png NAME int)|octavel_add_listing(user): NAME "int" is a keyword of C or C++, main or a macro that gcc predefines.
octavel_add_listing(user SOURCE logo.png NAME linux)|octavel_add_listing(user): NAME "linux" is a keyword of C or C++, main or a macro that gcc predefines.
octavel_add_listing(user SOURCE logo.png NAME _Logo)|octavel_add_listing(user): NAME "_Logo" is one the compilers keep for themselves: it holds __, ends in _ or begins with _ and a capital.
octavel_add_listing(user SOURCE logo.png NAME time)|octavel_add_listing(user): time is a name of the C library, which the bytes would take from it; give another NAME, or HEADER_ONLY STATIC.
octavel_add_listing(user SOURCE logo.png NAME logo ALIGN)|octavel_add_listing(user): ALIGN needs a value.
octavel_add_listing(user SOURCE logo.png NAME logo LINE_PREFIX STATIC)|octavel_add_listing(user): LINE_PREFIX needs a value; "" gives an empty text.
octavel_add_listing(user SOURCE logo.png NAME logo BYTES_PER_LINE "")|octavel_add_listing(user): BYTES_PER_LINE must not be empty.
octavel_add_listing(user SOURCE logo.png NAME logo BYTES_PER_LINE 0)|octavel_add_listing(user): BYTES_PER_LINE is 0, not 1 to 4096.
octavel_add_listing(user SOURCE logo.png NAME logo BYTES_PER_LINE 4097)|octavel_add_listing(user): BYTES_PER_LINE is 4097, not 1 to 4096.
octavel_add_listing(user SOURCE logo.png NAME logo FORM list)|octavel_add_listing(user): FORM is "list", not array, string, asm or incbin.
octavel_add_listing(user SOURCE logo.png NAME logo FORM String VALUE_PREFIX "")|octavel_add_listing(user): VALUE_PREFIX does not apply to FORM string.
octavel_add_listing(user SOURCE logo.png NAME logo FORM string BYTES_PER_LINE 8)|octavel_add_listing(user): BYTES_PER_LINE does not apply to FORM string.
octavel_add_listing(user SOURCE logo.png NAME logo FORM INCBIN LINE_PREFIX "")|octavel_add_listing(user): LINE_PREFIX does not apply to FORM incbin.
octavel_add_listing(user SOURCE logo.png NAME logo FORM asm HEADER_ONLY)|octavel_add_listing(user): HEADER_ONLY does not apply to FORM asm, whose bytes are assembled into an object of their own.
octavel_add_listing(user SOURCE logo.png NAME logo FORM incbin)|octavel_add_listing(user): FORM incbin: the C or C++ compiler assembles the bytes, and the folder enables neither; enable C or CXX (or ASM).
set(CMAKE_C_COMPILER_LOADED 1)\nset(CMAKE_C_COMPILER_ID MSVC)\noctavel_add_listing(user SOURCE logo.png NAME logo FORM asm)|octavel_add_listing(user): FORM asm: the compiler MSVC is not GNU-compatible and assembles no GNU assembler source; give FORM array there (FORM string, where MSVC takes an asset of up to about 64 KiB).
set(CMAKE_CXX_COMPILER_LOADED 1)\nset(CMAKE_CXX_COMPILER_ID Clang)\nset(CMAKE_CXX_COMPILER_FRONTEND_VARIANT MSVC)\noctavel_add_listing(user SOURCE logo.png NAME logo FORM asm)|octavel_add_listing(user): FORM asm: the compiler Clang is not GNU-compatible
set(CMAKE_C_COMPILER_LOADED 1)\nset(CMAKE_C_COMPILER_ID AppleClang)\nset(CMAKE_EXECUTABLE_FORMAT MACHO)\nset(CMAKE_SYSTEM_NAME Darwin)\noctavel_add_listing(user SOURCE logo.png NAME logo FORM incbin)|octavel_add_listing(user): FORM incbin: the assembler source is one for ELF systems (Linux, the BSDs), and Darwin takes other objects; give FORM string there.
octavel_add_listing(user SOURCE logo.png NAME logo LINE_ENDS lf)|octavel_add_listing(user): unknown arguments: LINE_ENDS lf
octavel_add_listing(nobody SOURCE logo.png NAME logo)|octavel_add_listing(nobody): there is no target named "nobody".
octavel_add_listing(user SOURCE logo.png NAME logo LINE_SUFFIX ",$(id)")|octavel_add_listing(user): LINE_SUFFIX holds "$(", a line break or a carriage return, which the build tools cannot pass on.
octavel_add_listing(user SOURCE logo.png NAME logo LINE_PREFIX "a\\nb")|octavel_add_listing(user): LINE_PREFIX holds "$(", a line break or a carriage return, which the build tools cannot pass on.
octavel_add_listing(user SOURCE "semi;colon.png" NAME logo)|octavel_add_listing(user): SOURCE "
octavel_add_listing(user SOURCE "semi;colon.png" NAME logo)|semi;colon.png" holds a ";", a backslash, "|", "$(", "$<" or a line break, which CMake or the build tools take for their own; give it a name without them.
octavel_add_listing(user SOURCE "back\\\\slash.png" NAME logo)|slash.png" holds a ";", a backslash, "|", "$(", "$<" or a line break
octavel_add_listing(user SOURCE "$<TARGET_FILE:user>" NAME logo)|$<TARGET_FILE:user>" holds a ";", a backslash, "|", "$(", "$<" or a line break
octavel_add_listing(user SOURCE "logo$(id).png" NAME logo)|logo$(id).png" holds a ";", a backslash, "|", "$(", "$<" or a line break
set(CMAKE_GENERATOR "Unix Makefiles")\noctavel_add_listing(user SOURCE "12:00.png" NAME logo)|12:00.png" holds a ":" or a tab, or ends in a blank, which a Makefile cannot name; give it another name, or generate for Ninja.
octavel_add_listing(user SOURCE a.png NAME logo HEADER_ONLY)\noctavel_add_listing(user SOURCE b.png NAME logo HEADER_ONLY)|octavel_add_listing(user): the target already has a listing named logo.
octavel_add_listing(user SOURCE a.png NAME logo HEADER_ONLY)\noctavel_add_listing(user SOURCE b.png NAME logo_len HEADER_ONLY)|octavel_add_listing(user): the listing logo_len and the target's listing logo would define a symbol of the same name
octavel_add_listing(user SOURCE a.png NAME logo_len HEADER_ONLY)\noctavel_add_listing(user SOURCE b.png NAME logo HEADER_ONLY)|octavel_add_listing(user): the listing logo and the target's listing logo_len would define
file(WRITE ${CMAKE_BINARY_DIR}/elsewhere/CMakeLists.txt "octavel_add_listing(user SOURCE logo.png NAME logo)")\nadd_subdirectory(${CMAKE_BINARY_DIR}/elsewhere elsewhere-build)|octavel_add_listing(user): call it in
octavel_add_listing(user SOURCE logo.png NAME logo NAME icon)|octavel_add_listing(user): NAME is given twice.
octavel_add_listing(user SOURCE logo.png NAME logo LINE_END lf OFFSET 1 LINE_END lf)|octavel_add_listing(user): LINE_END is given twice.
octavel_add_listing(user SOURCE logo.png NAME logo HEADER_ONLY STATIC HEADER_ONLY)|octavel_add_listing(user): HEADER_ONLY is given twice.
octavel_add_listing(user SOURCE logo.png NAME logo LINE_PREFIX "" LINE_PREFIX "//")|octavel_add_listing(user): LINE_PREFIX is given twice.
octavel_add_listing(user SOURCE logo.png NAME logo STATIC)|octavel_add_listing(user): STATIC applies to HEADER_ONLY; without it the bytes are compiled once and every file includes their declaration.
octavel_add_listing(user SOURCE logo.png NAME logo LENGTH_TYPE int)|octavel_add_listing(user): LENGTH_TYPE is "int", not unsigned int, unsigned long, unsigned long long or size_t.
octavel_add_listing(user SOURCE logo.png NAME logo LENGTH_TYPE "unsigned  long")|octavel_add_listing(user): LENGTH_TYPE is "unsigned long", not
octavel_add_listing(user SOURCE logo.png NAME logo HEADER_DIR "")|octavel_add_listing(user): HEADER_DIR must not be empty.
octavel_add_listing(user SOURCE logo.png NAME logo HEADER_DIR ../assets)|octavel_add_listing(user): HEADER_DIR "../assets" is not a relative folder of letters, digits and _ . + - such as assets/v1.
octavel_add_listing(user SOURCE logo.png NAME logo HEADER_DIR /usr/include)|octavel_add_listing(user): HEADER_DIR "/usr/include" is not a relative folder
octavel_add_listing(user SOURCE logo.png NAME logo HEADER_DIR assets/)|octavel_add_listing(user): HEADER_DIR "assets/" is not a relative folder
octavel_add_listing(user SOURCE logo.png NAME logo HEADER_DIR "my assets")|octavel_add_listing(user): HEADER_DIR "my assets" is not a relative folder
octavel_add_listing(user SOURCE logo.png NAME logo)|octavel_add_listing(user): the folder enables neither C nor CXX, one of which compiles the bytes; enable one, or give HEADER_ONLY.
EOF

# Octavel's sources as part of the project's own build.
in_tree=$work/in-tree
configure -S "$source_dir/tests/packaging/listing_consumer" -B "$in_tree" -DOCTAVEL_SOURCE_DIR="$source_dir" -DASSET="$asset"
expect_no_qt "$in_tree" "the build with Octavel's sources"
build "$in_tree"
expect_listed "first build with Octavel's sources" "$every_listing"
tool=$in_tree/octavel/cli/octavel-cli
check_programs "$in_tree" "C;CXX" "first build with Octavel's sources"
check_definitions "$in_tree" "C;CXX" "first build with Octavel's sources"
build "$in_tree"
expect_no_work "second build with Octavel's sources"
rm "$tool"
build "$in_tree"
grep -q 'Linking CXX executable octavel-cli' "$work/build.log" || fail "octavel-cli was not built again"
expect_listed "octavel-cli built again" "$every_listing"
check_changes "$in_tree" "C;CXX" "with Octavel's sources"
cmake --install "$in_tree" --prefix "$work/in-tree-prefix" >/dev/null
if [ -n "$(ls -A "$work/in-tree-prefix" 2>/dev/null)" ]; then
    fail "Octavel as part of another build installed files into that build's prefix"
fi
check_one_language "$work/in-tree-" " with Octavel's sources" -DOCTAVEL_SOURCE_DIR="$source_dir"

exit $status
