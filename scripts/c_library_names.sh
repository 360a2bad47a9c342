#!/usr/bin/env bash
# Prints the names of the C library that an array named after a file must not take, wrapped for
# the list in conversion/format/c_library_names.cpp: every name that the C standard's headers
# declare or define, as gcc and the C library of this system give them in C (with and without
# _GNU_SOURCE) and in C++ (where g++ always defines it), gcc's built-in functions, and std, the
# C++ library's namespace, which g++ declares even without a header, and every symbol that the C
# library and its maths library export or the linker defines (open, stat, end): an array of that
# name would take the symbol's place in the program. A name counts where
# `const unsigned char NAME[] = {0};` next to all those headers does not compile with -Wall
# -Wextra -pedantic, or where a header defines it as a macro, even one that takes arguments.
# What fails without any header, the compilers' own words, is the keyword list's. After the list
# changes, scripts/cmake_names.cmake gives it to the CMake package.
#   bash scripts/c_library_names.sh
set -euo pipefail
export LC_ALL=C

headers="assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp signal
stdalign stdarg stdatomic stdbool stddef stdint stdio stdlib stdnoreturn string tgmath threads
time uchar wchar wctype"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for header in $headers; do echo "#include <$header.h>"; done >"$work/all.h"
: >"$work/none.h"

macros() { # compiler options... -> the names of the macros defined, one a line
    "$@" -dM -E | awk '{ sub(/\(.*/, "", $2); print $2 }' | grep -E '^[A-Za-z]' | sort -u
}
macros gcc -std=gnu2x -D_GNU_SOURCE -x c "$work/all.h" >"$work/macros"
{
    macros gcc -std=gnu2x -x c "$work/none.h"
    macros g++ -std=gnu++20 -x c++ "$work/none.h"
} | sort -u >"$work/predefined"
{
    gcc -std=gnu2x -D_GNU_SOURCE -E -P "$work/all.h" | grep -oE '\b[A-Za-z][A-Za-z0-9_]*\b'
    # C++ brings names of its own into the C headers (lerp into <math.h>).
    g++ -std=gnu++20 -E -P -x c++ "$work/all.h" | grep -oE '\b[A-Za-z][A-Za-z0-9_]*\b'
    cat "$work/macros"
} | sort -u >"$work/candidates"

failing() { # header compiler options... -> the candidates that do not compile as a name
    local header=$1
    shift
    {
        cat "$header"
        echo '#line 1 "names"'
        sed 's/.*/const unsigned char &[] = {0};/' "$work/candidates"
    } >"$work/names.src"
    { "$@" -Wall -Wextra -pedantic -fmax-errors=0 -fsyntax-only "$work/names.src" 2>&1 || true; } |
        sed -nE 's/^names:([0-9]+):.*/\1/p' | sort -un |
        awk 'NR == FNR { wanted[$1] = 1; next } wanted[FNR]' - "$work/candidates"
}

{
    for std in c99 gnu17 gnu2x; do failing "$work/all.h" gcc -std=$std -x c; done
    failing "$work/all.h" gcc -std=gnu2x -D_GNU_SOURCE -x c
    for std in c++11 gnu++20; do failing "$work/all.h" g++ -std=$std -x c++; done
    failing "$work/none.h" gcc -std=gnu17 -x c
} | sort -u >"$work/failing"
failing "$work/none.h" g++ -std=gnu++20 -x c++ | sort -u >"$work/own"

exported() { # -> the symbols that libc and libm define, without their versions
    local library
    for library in libc.so.6 libm.so.6; do
        nm -D --defined-only "$(gcc -print-file-name=$library)" | awk '{ sub(/@.*/, "", $3); print $3 }'
    done | grep -E '^[A-Za-z][A-Za-z0-9_]*$'
}

{
    sort -u "$work/failing" "$work/macros" | comm -23 - "$work/own" | comm -23 - "$work/predefined"
    exported
    # NDEBUG, which builds define to silence assert, and what the linker and the start-up code
    # define, which a given NAME could otherwise take.
    printf '%s\n' std end etext edata NDEBUG _end _edata _etext _start _init _fini _exit _environ
} | sort -u | fmt -w 100
