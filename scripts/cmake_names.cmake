# Writes cmake/OctavelNames.cmake, the names that octavel-cli refuses for an array, from the lists
# it refuses them by (conversion/format/), so that octavel_add_listing() and
# octavel_add_resources() refuse the same names when CMake runs. With -DCHECK=ON it only compares,
# and fails where the file differs from what it would write (cmake_names_test).
#   cmake [-DCHECK=ON] -P scripts/cmake_names.cmake
cmake_minimum_required(VERSION 3.20)
set(root "${CMAKE_CURRENT_LIST_DIR}/..")
set(output "${root}/cmake/OctavelNames.cmake")

# _octavel_names_between(<variable> <file> <opening> <closing>): the words of the file's text from
# the first <opening> to the <closing> after it; CMake stops where either is missing.
function(_octavel_names_between variable file opening closing)
    file(READ "${root}/${file}" text)
    string(FIND "${text}" "${opening}" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "${file} holds no ${opening}")
    endif()
    string(SUBSTRING "${text}" ${start} -1 text)
    string(LENGTH "${opening}" length)
    string(SUBSTRING "${text}" ${length} -1 text)
    string(FIND "${text}" "${closing}" end)
    if(end EQUAL -1)
        message(FATAL_ERROR "${file} holds no ${closing} after ${opening}")
    endif()
    string(SUBSTRING "${text}" 0 ${end} text)
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    string(REGEX MATCHALL "[A-Za-z0-9_]+" names "${text}")
    set(${variable} "${names}" PARENT_SCOPE)
endfunction()

# _octavel_wrapped(<variable> <name>...): the names one blank apart, in lines of up to 100.
function(_octavel_wrapped variable)
    set(text "")
    set(line "")
    foreach(name IN LISTS ARGN)
        string(LENGTH "${line} ${name}" length)
        if(line STREQUAL "")
            set(line "${name}")
        elseif(length GREATER 100)
            string(APPEND text "${line}\n")
            set(line "${name}")
        else()
            string(APPEND line " ${name}")
        endif()
    endforeach()
    set(${variable} "${text}${line}\n" PARENT_SCOPE)
endfunction()

_octavel_names_between(reserved conversion/format/c_array_declaration.cpp
                       "kReservedNames[] = {" "};")
_octavel_names_between(library conversion/format/c_library_names.cpp "R\"(" ")\"")
_octavel_wrapped(reserved_text ${reserved})
_octavel_wrapped(library_text ${library})

set(text "# The names that octavel-cli refuses for an array, so that octavel_add_listing() and
# octavel_add_resources() refuse them when CMake runs. Made by scripts/cmake_names.cmake of the
# lists in conversion/format/c_array_declaration.cpp and c_library_names.cpp; cmake_names_test
# checks that they agree.

include_guard(GLOBAL)

# _octavel_reserved_names(<variable>): the keywords of C and C++, main and the macros that gcc
# predefines in its default modes.
function(_octavel_reserved_names variable)
    string(REGEX MATCHALL \"[A-Za-z0-9_]+\" names \"
${reserved_text}\")
    set(\${variable} \"\${names}\" PARENT_SCOPE)
endfunction()

# _octavel_c_library_names(<variable>): the names and symbols of the C library, which an array
# that links from other files would take from it.
function(_octavel_c_library_names variable)
    string(REGEX MATCHALL \"[A-Za-z0-9_]+\" names \"
${library_text}\")
    set(\${variable} \"\${names}\" PARENT_SCOPE)
endfunction()
")

if(CHECK)
    file(READ "${output}" old_text)
    if(NOT old_text STREQUAL text)
        message(FATAL_ERROR "cmake/OctavelNames.cmake differs from the lists of conversion/format/; "
                            "run cmake -P scripts/cmake_names.cmake")
    endif()
else()
    file(WRITE "${output}" "${text}")
endif()
