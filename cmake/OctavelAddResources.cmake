# octavel_add_resources(<target> NAME <id> [BASE <dir>] FILES <file>...
#                       [FORM array|string] [ALIGN n] [NUL])
#
# Bundles FILES for one lookup by path: "<id>.h" declares struct octavel_resource, the table
# <id>_resources of the files' paths inside BASE (the calling folder unless given), bytes and
# sizes, sorted by path, <id>_count and <id>_find(path). Each file's bytes are a definition of
# their own, <id>_N, N a place from 0 that the file keeps while it stays in FILES, listed with
# its header by `octavel-cli --c-string`, or with FORM array `--c-array --nul`, the default where
# MSVC compiles them, and compiled alone; `octavel-cli --resources` writes the table, which takes
# each size from the file's header and is compiled again only when a size or the list of files
# changes.
# Relative FILES and BASE are taken from the calling folder; FILES may be empty. NUL is taken and
# changes nothing: a 0 follows every file's bytes.
# <id> must be unique among the bundles and listings of one program: two libraries with bundles
# of one NAME linked into one program would share one table. CMake stops where a listing of the
# target would define one of the bundle's symbols, and where octavel-cli would refuse a name.

include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/OctavelAddListing.cmake")

cmake_policy(PUSH)
cmake_policy(VERSION 3.20...3.25)
if(POLICY CMP0174)
    # A single-value keyword followed by "" is given, with an empty value.
    cmake_policy(SET CMP0174 NEW)
endif()

# _octavel_keep_places(<out> <old> <files>): <files> in the places they had in <old>, new ones in
# the places of those gone, or at the end. A file added or taken away thus renames no other's
# array, but that of a last one moved into a place left free: the build lists and compiles
# those alone again.
function(_octavel_keep_places out old files)
    # Sets, places and free places as variables, named by a hash of each file or by number:
    # IN_LIST, list(INSERT) and list(POP_FRONT) would make thousands of files take seconds. An
    # empty place is one left free.
    foreach(file IN LISTS files)
        string(MD5 key "${file}")
        set(wanted_${key} 1)
    endforeach()
    set(count 0)
    set(free_count 0)
    foreach(file IN LISTS old)
        string(MD5 key "${file}")
        set(place_${count} "")
        if(DEFINED wanted_${key} AND NOT DEFINED placed_${key})
            set(place_${count} "${file}")
            set(placed_${key} 1)
        else()
            set(free_${free_count} ${count})
            math(EXPR free_count "${free_count} + 1")
        endif()
        math(EXPR count "${count} + 1")
    endforeach()
    set(free_next 0)
    foreach(file IN LISTS files)
        string(MD5 key "${file}")
        if(NOT DEFINED placed_${key})
            set(placed_${key} 1)
            if(free_next LESS free_count)
                set(place_${free_${free_next}} "${file}")
                math(EXPR free_next "${free_next} + 1")
            else()
                set(place_${count} "${file}")
                math(EXPR count "${count} + 1")
            endif()
        endif()
    endforeach()
    # Places still free take the last files, from the end; free ones at the end go.
    while(free_next LESS free_count)
        set(place ${free_${free_next}})
        math(EXPR free_next "${free_next} + 1")
        while(count GREATER 0)
            math(EXPR last "${count} - 1")
            if(NOT "${place_${last}}" STREQUAL "")
                break()
            endif()
            set(count ${last})
        endwhile()
        if(NOT place LESS count)
            break()
        endif()
        math(EXPR last "${count} - 1")
        set(place_${place} "${place_${last}}")
        set(count ${last})
    endwhile()
    set(placed "")
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(index RANGE ${last})
            list(APPEND placed "${place_${index}}")
        endforeach()
    endif()
    set(${out} "${placed}" PARENT_SCOPE)
endfunction()

function(octavel_add_resources target)
    set(values NAME BASE FORM ALIGN)
    cmake_parse_arguments(PARSE_ARGV 1 arg "NUL" "${values}" "FILES")
    set(problem "octavel_add_resources(${target})")

    _octavel_check_target("${problem}" "${target}")
    if(arg_UNPARSED_ARGUMENTS)
        list(JOIN arg_UNPARSED_ARGUMENTS " " unknown)
        message(FATAL_ERROR "${problem}: unknown arguments: ${unknown}")
    endif()
    # The keywords given, each once. Before CMake 3.31 a keyword followed by "" leaves its
    # variable undefined, as if it were not given: such pairs are looked for here too.
    # ARGV beyond ARGC may be the caller's, where the call comes from a function.
    set(given "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
        if("${ARGV${index}}" MATCHES "^(NAME|BASE|FORM|ALIGN|NUL|FILES)$")
            if("${ARGV${index}}" IN_LIST given)
                message(FATAL_ERROR "${problem}: ${ARGV${index}} is given twice.")
            endif()
            list(APPEND given "${ARGV${index}}")
            math(EXPR next "${index} + 1")
            if("${ARGV${index}}" IN_LIST values AND next LESS ARGC AND "${ARGV${next}}" STREQUAL "")
                set(arg_${ARGV${index}} "")
            endif()
        endif()
    endforeach()
    foreach(keyword IN LISTS arg_KEYWORDS_MISSING_VALUES)
        # A list of files such as a glob's may be empty: the bundle then holds none.
        if(NOT keyword STREQUAL "FILES")
            message(FATAL_ERROR "${problem}: ${keyword} needs a value.")
        endif()
    endforeach()
    foreach(keyword IN LISTS values)
        if(DEFINED arg_${keyword} AND "${arg_${keyword}}" STREQUAL "")
            message(FATAL_ERROR "${problem}: ${keyword} must not be empty.")
        endif()
    endforeach()
    foreach(keyword IN ITEMS NAME FILES)
        if(NOT keyword IN_LIST given)
            message(FATAL_ERROR "${problem}: ${keyword} is missing.")
        endif()
    endforeach()
    _octavel_check_name("${problem}" "${arg_NAME}")
    if(DEFINED arg_FORM)
        string(TOLOWER "${arg_FORM}" form)
        if(NOT form MATCHES "^(array|string)$")
            message(FATAL_ERROR "${problem}: FORM is \"${arg_FORM}\", not array or string.")
        endif()
    endif()
    # A 0 after every file's bytes, NUL or not: the table takes each size as the array's less
    # that 0, which an empty file's array of one 0 byte needs too.
    set(options "--nul")
    if(DEFINED arg_ALIGN)
        _octavel_check_alignment("${problem}" "${arg_ALIGN}")
        list(APPEND options "--align=${arg_ALIGN}")
    endif()
    set(base "${CMAKE_CURRENT_SOURCE_DIR}")
    if(DEFINED arg_BASE)
        set(base "${arg_BASE}")
    endif()
    cmake_path(ABSOLUTE_PATH base BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    _octavel_check_path("${problem}" BASE "${base}")
    set(files "")
    set(paths "")
    foreach(file IN LISTS arg_FILES)
        # An empty name, as of a stray ";", would be the calling folder.
        if(file STREQUAL "")
            message(FATAL_ERROR "${problem}: FILES holds an empty name.")
        endif()
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
        _octavel_check_path("${problem}" "the file" "${file}")
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${base}" OUTPUT_VARIABLE path)
        if(path STREQUAL "" OR path STREQUAL "." OR path MATCHES "^\\.\\.(/|$)")
            message(FATAL_ERROR "${problem}: the file \"${file}\" lies outside BASE \"${base}\".")
        endif()
        list(APPEND files "${file}")
        list(APPEND paths "${path}")
    endforeach()
    list(LENGTH files count)
    set(distinct ${paths})
    list(REMOVE_DUPLICATES distinct)
    list(LENGTH distinct distinct_count)
    if(NOT distinct_count EQUAL count)
        set(seen_paths "")
        set(seen_files "")
        foreach(entry IN ZIP_LISTS paths files)
            list(FIND seen_paths "${entry_0}" seen)
            if(seen GREATER -1)
                list(GET seen_files ${seen} other)
                message(FATAL_ERROR "${problem}: the files \"${other}\" and \"${entry_1}\" have "
                                    "the same path \"${entry_0}\" in BASE.")
            endif()
            list(APPEND seen_paths "${entry_0}")
            list(APPEND seen_files "${entry_1}")
        endforeach()
    endif()

    # octavel-cli refuses to give a file's array or its count, or the table's names, a name of
    # the C library.
    _octavel_c_library_names(library)
    foreach(suffix IN ITEMS resources count find)
        if("${arg_NAME}_${suffix}" IN_LIST library)
            message(FATAL_ERROR "${problem}: NAME \"${arg_NAME}\" would name the table's "
                                "${arg_NAME}_${suffix}, which is a name of the C library; give "
                                "another NAME.")
        endif()
    endforeach()
    list(FILTER library INCLUDE REGEX "^${arg_NAME}_(0|[1-9][0-9]*)(_len)?$")
    foreach(symbol IN LISTS library)
        string(REGEX REPLACE "^${arg_NAME}_([0-9]+).*" "\\1" index "${symbol}")
        if(index LESS count)
            message(FATAL_ERROR "${problem}: ${symbol}, a name of the bytes of a file, is one of "
                                "the C library, which they would take from it; give another "
                                "NAME.")
        endif()
    endforeach()

    _octavel_definition_extension(extension "${target}" "${problem}" "")
    # String literals compile many times as fast, but MSVC ends one at about 64 KiB.
    if(NOT DEFINED arg_FORM)
        set(language C)
        if(extension STREQUAL "cpp")
            set(language CXX)
        endif()
        set(form string)
        if(CMAKE_${language}_COMPILER_ID STREQUAL "MSVC")
            set(form array)
        endif()
    endif()
    set(declaring_option "--c-${form}")
    _octavel_claim_names("${problem}" "${target}" "${arg_NAME}" RESOURCE)
    _octavel_check_unhidden("${problem}" "${target}" "${arg_NAME}.h")

    # A folder per target, as for listings. include/ holds the bundle's header alone, and is
    # searched; the table includes each file's header from its own folder.
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/octavel_resources/${target}")
    set(include_folder "${folder}/include")
    file(MAKE_DIRECTORY "${include_folder}")

    # Each header declares its array with the size of the bytes and the 0 after them, which
    # the table takes: so it is the size of the bytes compiled, whatever became of the file
    # since. A header keeps its time while its size does, so that the table is compiled again
    # only when one changes.
    set(list_file "${folder}/${arg_NAME}.files")
    set(old_listed "")
    set(old_files "")
    if(EXISTS "${list_file}")
        file(READ "${list_file}" old_listed)
        string(REGEX REPLACE "\n$" "" old_files "${old_listed}")
        string(REPLACE "\n" ";" old_files "${old_files}")
    endif()
    _octavel_keep_places(placed "${old_files}" "${files}")
    foreach(entry IN ZIP_LISTS files paths)
        string(MD5 key "${entry_0}")
        set(path_of_${key} "${entry_1}")
    endforeach()
    set(placed_paths "")
    foreach(file IN LISTS placed)
        string(MD5 key "${file}")
        list(APPEND placed_paths "${path_of_${key}}")
    endforeach()

    set(definitions "")
    set(headers "")
    set(index 0)
    foreach(entry IN ZIP_LISTS placed placed_paths)
        set(definition "${folder}/${arg_NAME}_${index}.${extension}")
        set(header "${folder}/${arg_NAME}_${index}.h")
        add_custom_command(OUTPUT "${definition}"
            BYPRODUCTS "${header}"
            COMMAND Octavel::octavel-cli --quiet "${declaring_option}=${arg_NAME}_${index}"
                    --line-end=lf ${options} --keep-same-header "--header=${header}"
                    "${entry_0}" "${definition}"
            DEPENDS "${entry_0}" "$<TARGET_FILE:Octavel::octavel-cli>"
            COMMENT "Bundling ${entry_1} into ${arg_NAME} for ${target}"
            VERBATIM)
        list(APPEND definitions "${definition}")
        list(APPEND headers "${header}")
        math(EXPR index "${index} + 1")
    endforeach()

    # The names go to octavel-cli in a file, which no command line limits, and which is written
    # only when the list changes, so that the table is made again only then.
    list(JOIN placed "\n" listed)
    set(listed "${listed}\n")
    if(NOT listed STREQUAL old_listed)
        file(WRITE "${list_file}" "${listed}")
    endif()
    # Made by configuring alone: should it go, the build configures again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")

    set(table "${folder}/${arg_NAME}_table.${extension}")
    set(header "${include_folder}/${arg_NAME}.h")
    add_custom_command(OUTPUT "${table}"
        BYPRODUCTS "${header}"
        COMMAND Octavel::octavel-cli --quiet "--resources=${arg_NAME}" "--base=${base}"
                --line-end=lf --keep-same-header "--header=${header}"
                "--files-from=${list_file}" "${table}"
        DEPENDS "${list_file}" "$<TARGET_FILE:Octavel::octavel-cli>"
        COMMENT "Making the table of ${arg_NAME} for ${target}"
        VERBATIM)
    target_sources("${target}" PRIVATE ${definitions} "${table}")
    # The table waits for the files' headers, which a generator may not know it includes until
    # it has been compiled once.
    set_source_files_properties("${table}" PROPERTIES OBJECT_DEPENDS "${headers}")
    # Needing nothing of the target: no moc scan, no precompiled header, and no unity source,
    # which would compile the other files again whenever one changes.
    set_source_files_properties(${definitions} "${table}" PROPERTIES
        SKIP_AUTOGEN ON SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    _octavel_add_include_folder("${target}" "${include_folder}")
endfunction()

cmake_policy(POP)
