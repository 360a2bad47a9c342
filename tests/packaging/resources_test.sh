#!/usr/bin/env bash
# Bundles a folder of files through octavel_add_resources() in a project of its own
# (resources_consumer): against Octavel installed from BUILD_DIR, with Makefiles and with Ninja,
# and through add_subdirectory. Its C and C++ programs find every path and compare sizes and
# bytes. Checks that a build with nothing changed does nothing, that a changed asset compiles its
# own definition again and the table only where its size changed, that a file added or removed
# reaches the table, that wrong calls stop CMake, and that a bundle of 2000 files in C++ alone
# builds and finds each.
#   resources_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
project=$source_dir/tests/packaging/resources_consumer
work=$(mktemp -d "${TMPDIR:-/tmp}/octavel-resources.XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
status=0
fail() { echo "FAILED: $*"; status=1; }
source "$source_dir/tests/packaging/misuse_calls.sh"

configure() { cmake "$@" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }; }
build() { cmake --build "$1" --parallel "$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }; }
# The objects the last build compiled, as "target file" pairs in one sorted line.
compiled() {
    sed -n 's#.*Building CX*X* object CMakeFiles/\([^/]*\)\.dir/.*/\([^/]*\)\.o$#\1 \2#p' "$work/build.log" |
        sort | paste -sd ' '
}
expect_compiled() {
    local what=$1 wanted=$2 got
    got=$(compiled)
    [ "$got" = "$wanted" ] || fail "$what: compiled [$got], not [$wanted]"
}
# The files the last build listed, as "target path" pairs in one sorted line.
bundled() { sed -n 's/.*Bundling \(.*\) into assets for \(.*\)$/\2 \1/p' "$work/build.log" | sort | paste -sd ' '; }
expect_bundled() {
    local what=$1 wanted=$2 got
    got=$(bundled)
    [ "$got" = "$wanted" ] || fail "$what: listed [$got], not [$wanted]"
}
expect_no_work() {
    if grep -E 'Bundling|Making|Building|Linking' "$work/build.log"; then fail "$1: a build with nothing changed did work"; fi
}
# Every file of the assets, as the bundle's paths, one to a line.
write_manifest() { (cd "$1" && find . -type f | sed 's#^\./##') >"$work/manifest"; }
check_programs() {
    local programs=$1 assets=$2 what=$3 program
    write_manifest "$assets"
    for program in lookup_c lookup_cxx; do
        if [ -x "$programs/$program" ]; then
            "$programs/$program" "$work/manifest" "$assets" || fail "$what: $program"
        fi
    done
}
# The definition of one asset: assets_N, N its place in the glob's list of the target.
definition_of() {
    local programs=$1 target=$2 file=$3 line
    line=$(grep -nxF "$file" "$programs/octavel_resources/$target/assets.files" | cut -d: -f1)
    echo "assets_$((line - 1))"
}
# A byte of one asset changed, then bytes appended: its definitions compile again, and with the
# new size the tables too; in C for the program with C files, in C++ for the one of C++ alone.
check_changes() {
    local programs=$1 assets=$2 what=$3 file=$2/with\ blank/Grüße.txt mine
    mine=$(definition_of "$programs" lookup_c "$file")
    printf 'x' | dd of="$file" bs=1 seek=3 conv=notrunc status=none
    build "$programs"
    expect_bundled "$what: bytes changed" "lookup_c with blank/Grüße.txt lookup_cxx with blank/Grüße.txt"
    expect_compiled "$what: bytes changed" "lookup_c $mine.c lookup_cxx $mine.cpp"
    check_programs "$programs" "$assets" "$what: bytes changed"
    build "$programs"
    expect_no_work "$what: built again after the change"
    printf 'appended' >>"$file"
    build "$programs"
    expect_compiled "$what: size changed" \
        "lookup_c $mine.c lookup_c assets_table.c lookup_cxx $mine.cpp lookup_cxx assets_table.cpp"
    check_programs "$programs" "$assets" "$what: size changed"
}
# A file added to the folder, then taken away, is found and then no more.
# Each file keeps the array it had: one added in the middle of the sorted glob is listed alone,
# and one taken away gives its place to a single other file.
check_added_and_removed() {
    local programs=$1 assets=$2 what=$3
    printf 'added' >"$assets/d1/added.txt"
    build "$programs"
    grep -q 'Making the table of assets for lookup_c' "$work/build.log" || fail "$what: a file added made no table"
    expect_bundled "$what: a file added" "lookup_c d1/added.txt lookup_cxx d1/added.txt"
    check_programs "$programs" "$assets" "$what: a file added"
    rm "$assets/d1/added.txt"
    build "$programs"
    expect_bundled "$what: the last file removed" ""
    check_programs "$programs" "$assets" "$what: the last file removed"
    mv "$assets/d0/e0/f0.bin" "$work/f0.bin"
    build "$programs"
    [ "$(grep -c 'Bundling' "$work/build.log")" -le 2 ] || fail "$what: a file removed listed more than one other again"
    check_programs "$programs" "$assets" "$what: a file removed"
    mv "$work/f0.bin" "$assets/d0/e0/f0.bin"
    build "$programs"
    expect_bundled "$what: a file back" "lookup_c d0/e0/f0.bin lookup_cxx d0/e0/f0.bin"
    check_programs "$programs" "$assets" "$what: a file back"
}

# Forty files in nested folders, one of them empty, names with blanks, letters beyond ASCII and
# what shells and build tools take for their own, and one of several MiB, in a folder with such a
# name too.
assets="$work/as'sets #\$x"
for index in $(seq 0 39); do
    folder=$assets/d$((index % 4))/e$((index % 3))
    mkdir -p "$folder"
    head -c $((index * 97)) /dev/urandom >"$folder/f$index.bin"
done
mkdir -p "$assets/with blank" "$assets/Ünïcödé"
printf 'Grüße aus der Datei' >"$assets/with blank/Grüße.txt"
printf 'naïve' >"$assets/Ünïcödé/café au lait.txt"
# A '"' breaks CMake's own check of the glob (CMake 3.25), not the bundle.
printf 'odd' >"$assets/-a #'\$b\$\$c*%=.txt"
head -c $((5 * 1024 * 1024 + 3)) /dev/urandom >"$assets/big.bin"

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" --component cli >/dev/null

for generator in "Unix Makefiles" Ninja; do
    programs=$work/installed-${generator// /}
    configure -S "$project" -B "$programs" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" -DASSETS="$assets"
    build "$programs"
    check_programs "$programs" "$assets" "$generator"
    build "$programs"
    expect_no_work "$generator: second build"
    check_changes "$programs" "$assets" "$generator"
    check_added_and_removed "$programs" "$assets" "$generator"
done

# Ninja takes a ":", which a Makefile cannot.
printf 'colon' >"$assets/d1/12:00.txt"
in_tree=$work/in-tree
configure -S "$project" -B "$in_tree" -G Ninja -DOCTAVEL_SOURCE_DIR="$source_dir" -DASSETS="$assets"
build "$in_tree"
check_programs "$in_tree" "$assets" "with Octavel's sources"
build "$in_tree"
expect_no_work "with Octavel's sources: second build"
check_changes "$in_tree" "$assets" "with Octavel's sources"

# 2000 small files in C++ alone: the definitions and the table compiled as C++.
many=$work/many
for index in $(seq 0 1999); do
    mkdir -p "$many/d$((index % 20))"
    printf 'file %d' "$index" >"$many/d$((index % 20))/f$index.txt"
done
configure -S "$project" -B "$work/many-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DASSETS="$many" -DCONSUMER_LANGUAGES=CXX
build "$work/many-build"
check_programs "$work/many-build" "$many" "2000 files"

# Right calls generate the project, whose commands show the form and names they chose.
while IFS='|' read -r call command; do
    printf '%b\n' "$call" >"$work/call.cmake"
    rm -rf "$work/generated"
    if ! cmake -S "$source_dir/tests/packaging/listing_misuse" -B "$work/generated" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DCALL="$work/call.cmake" >"$work/generated.log" 2>&1; then
        fail "refused: $call"
        cat "$work/generated.log"
    elif ! grep -qF -- "$command" "$work/generated/build.ninja"; then
        fail "$call: no command holds [$command]"
    fi
done <<'EOF'
enable_language(C)\noctavel_add_resources(user NAME ui FILES a.png)|--c-string=ui_0
enable_language(C)\nset(CMAKE_C_COMPILER_ID MSVC)\noctavel_add_resources(user NAME ui FILES a.png)|--c-array=ui_0
enable_language(C)\noctavel_add_resources(user NAME M_PI FILES a.png b.png)|--c-string=M_PI_1
enable_language(C)\noctavel_add_listing(user SOURCE a.png NAME time HEADER_ONLY STATIC)|--c-array=time --static
enable_language(C)\noctavel_add_resources(user NAME ui ALIGN 0x40 FILES a.png)|--align=0x40
enable_language(C)\noctavel_add_resources(user NAME ui ALIGN 064 FILES a.png)|--align=064
enable_language(C)\noctavel_add_listing(user SOURCE a.png NAME logo ALIGN 4096)|--align=4096
enable_language(C)\nset_source_files_properties(other.c PROPERTIES GENERATED ON)\ntarget_sources(user PRIVATE $<$<BOOL:1>:other.c>)\noctavel_add_resources(user NAME ui FILES a.png)|--c-string=ui_0
EOF

# Wrong calls stop at configure time and say why.
expect_refused <<'EOF'
octavel_add_resources(user NAME ui)|octavel_add_resources(user): FILES is missing.
octavel_add_resources(user FILES a.png)|octavel_add_resources(user): NAME is missing.
octavel_add_resources(user NAME my-ui FILES a.png)|octavel_add_resources(user): NAME "my-ui" is not a C identifier.
octavel_add_resources(user NAME int FILES a.png)|octavel_add_resources(user): NAME "int" is a keyword of C or C++, main or a macro that gcc predefines.
octavel_add_resources(user NAME a__b FILES a.png)|octavel_add_resources(user): NAME "a__b" is one the compilers keep for themselves: it holds __, ends in _ or begins with _ and a capital.
octavel_add_resources(user NAME _R FILES a.png)|NAME "_R" is one the compilers keep for themselves
octavel_add_resources(user NAME ui_ FILES a.png)|NAME "ui_" is one the compilers keep for themselves
octavel_add_resources(user NAME M_PI FILES a.png b.png c.png)|octavel_add_resources(user): M_PI_2, a name of the bytes of a file, is one of the C library, which they would take from it; give another NAME.
enable_language(C)\nfile(WRITE ${CMAKE_CURRENT_BINARY_DIR}/src/ui.h "")\ntarget_sources(user PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/src/ui.c)\noctavel_add_resources(user NAME ui FILES a.png)|/src/ui.h instead of the generated header; give another NAME.
enable_language(C)\nfile(WRITE ${CMAKE_CURRENT_BINARY_DIR}/src/logo.h "")\ntarget_sources(user PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/src/ui.c)\noctavel_add_listing(user SOURCE a.png NAME logo)|octavel_add_listing(user): #include "logo.h" would find
octavel_add_resources(user NAME error_message FILES a.png)|octavel_add_resources(user): NAME "error_message" would name the table's error_message_count, which is a name of the C library; give another NAME.
octavel_add_resources(user NAME ui ALIGN 3 FILES a.png)|octavel_add_resources(user): ALIGN is 3, not a power of two up to 4096.
octavel_add_resources(user NAME ui ALIGN 8192 FILES a.png)|octavel_add_resources(user): ALIGN is 8192, not a power of two up to 4096.
octavel_add_resources(user NAME ui ALIGN abc FILES a.png)|octavel_add_resources(user): ALIGN is abc, not a power of two up to 4096.
octavel_add_resources(user NAME ui ALIGN 0 FILES a.png)|octavel_add_resources(user): ALIGN is 0, not a power of two up to 4096.
octavel_add_resources(user NAME ui FILES "a?.png")|holds a "?", "[" or "]", which the shell that runs the build's commands takes for a pattern of other files' names; give it a name without them.
octavel_add_resources(user NAME ui FILES "a[1].png")|holds a "?", "[" or "]", which the shell
octavel_add_resources(user NAME ui FILES "a[.png" b.png)|is several names that CMake joined into one: a "[" without its "]" joins the names after it, up to a "]" or the end; rename the file with the lone bracket.
octavel_add_resources(user NAME ui FILES a.png "" b.png)|octavel_add_resources(user): FILES holds an empty name.
octavel_add_resources(user NAME ui FILES a.png NAME other)|octavel_add_resources(user): NAME is given twice.
octavel_add_resources(user NAME ui BASE FILES a.png)|octavel_add_resources(user): BASE needs a value.
octavel_add_resources(user NAME ui BASE "" FILES a.png)|octavel_add_resources(user): BASE must not be empty.
octavel_add_resources(user NAME ui FORM list FILES a.png)|octavel_add_resources(user): FORM is "list", not array or string.
octavel_add_resources(user NAME ui ALIGN 16 LINE_END lf FILES a.png)|octavel_add_resources(user): unknown arguments: LINE_END lf
octavel_add_resources(nobody NAME ui FILES a.png)|octavel_add_resources(nobody): there is no target named "nobody".
octavel_add_resources(user NAME ui BASE assets FILES assets/a.png other/b.png)|octavel_add_resources(user): the file "
octavel_add_resources(user NAME ui BASE assets FILES assets/a.png other/b.png)|other/b.png" lies outside BASE "
octavel_add_resources(user NAME ui BASE assets FILES assets)|assets" lies outside BASE "
octavel_add_resources(user NAME ui FILES a.png b.png ./a.png)|a.png" have the same path "a.png" in BASE.
octavel_add_resources(user NAME ui FILES "back\\\\slash.png")|slash.png" holds a ";", a backslash, "|", "$(", "$<" or a line break, which CMake or the build tools take for their own; give it a name without them.
octavel_add_resources(user NAME ui FILES "$<TARGET_FILE:user>")|octavel_add_resources(user): the file "
octavel_add_resources(user NAME ui FILES "$<TARGET_FILE:user>")|$<TARGET_FILE:user>" holds a ";", a backslash, "|", "$(",
octavel_add_resources(user NAME ui FILES "a$(id).png")|a$(id).png" holds a ";", a backslash, "|", "$(",
string(ASCII 124 bar)\noctavel_add_resources(user NAME ui FILES "a${bar}b.png")|a|b.png" holds a ";", a backslash, "|", "$(",
octavel_add_resources(user NAME ui BASE "x$(id)" FILES "x$(id)/a.png")|octavel_add_resources(user): BASE "
octavel_add_resources(user NAME ui BASE "x$(id)" FILES "x$(id)/a.png")|x$(id)" holds a ";", a backslash, "|", "$(",
set(CMAKE_GENERATOR "Unix Makefiles")\noctavel_add_resources(user NAME ui FILES "12:00.png")|12:00.png" holds a ":" or a tab, or ends in a blank, which a Makefile cannot name; give it another name, or generate for Ninja.
set(CMAKE_GENERATOR "Unix Makefiles")\noctavel_add_resources(user NAME ui FILES "tab\tbed.png")|bed.png" holds a ":" or a tab, or ends in a blank
set(CMAKE_GENERATOR "Unix Makefiles")\noctavel_add_resources(user NAME ui FILES "a.png ")|a.png " holds a ":" or a tab, or ends in a blank
octavel_add_resources(user NAME ui FILES a.png)|octavel_add_resources(user): the folder enables neither C nor CXX, one of which compiles the bytes.
enable_language(C)\noctavel_add_listing(user SOURCE a.png NAME ui)\noctavel_add_resources(user NAME ui FILES b.png)|octavel_add_resources(user): the target already has a listing named ui.
enable_language(C)\noctavel_add_resources(user NAME ui FILES b.png)\noctavel_add_listing(user SOURCE a.png NAME ui)|octavel_add_listing(user): the target already has a resource bundle named ui.
enable_language(C)\noctavel_add_resources(user NAME ui FILES a.png)\noctavel_add_resources(user NAME ui FILES b.png)|octavel_add_resources(user): the target already has a resource bundle named ui.
enable_language(C)\noctavel_add_resources(user NAME r FILES a.png)\noctavel_add_listing(user SOURCE b.png NAME r_0)|octavel_add_listing(user): the listing r_0 and the target's resource bundle r would define a symbol of the same name; a listing defines NAME and NAME_len, a bundle NAME_N and NAME_N_len for its files, NAME_resources, NAME_count and NAME_find.
enable_language(C)\noctavel_add_resources(user NAME r FILES a.png)\noctavel_add_listing(user SOURCE b.png NAME r_3_len)|the listing r_3_len and the target's resource bundle r would define
enable_language(C)\noctavel_add_resources(user NAME r FILES a.png)\noctavel_add_listing(user SOURCE b.png NAME r_resources)|the listing r_resources and the target's resource bundle r would define
enable_language(C)\noctavel_add_resources(user NAME r FILES a.png)\noctavel_add_listing(user SOURCE b.png NAME r_count)|the listing r_count and the target's resource bundle r would define
enable_language(C)\noctavel_add_resources(user NAME r FILES a.png)\noctavel_add_listing(user SOURCE b.png NAME r_find)|the listing r_find and the target's resource bundle r would define
enable_language(C)\noctavel_add_listing(user SOURCE b.png NAME r_0)\noctavel_add_resources(user NAME r FILES a.png)|octavel_add_resources(user): the resource bundle r and the target's listing r_0 would define a symbol of the same name
enable_language(C)\noctavel_add_listing(user SOURCE b.png NAME r_find)\noctavel_add_resources(user NAME r FILES a.png)|the resource bundle r and the target's listing r_find would define
EOF

exit $status
