# octavel_add_listing(<target> SOURCE <file> NAME <identifier> [HEADER_ONLY] [HEADER_DIR dir]
#                     [FORM array|string|asm|incbin] [STATIC] [MUTABLE] [NUL] [ALIGN n]
#                     [LENGTH_TYPE type]
#                     [BYTES_PER_LINE n] [LINE_PREFIX text] [VALUE_PREFIX text]
#                     [LINE_SUFFIX text] [LINE_END lf|crlf] [OFFSET n] [LENGTH n])
#
# Lists SOURCE at build time with `octavel-cli --c-array`, or with FORM string (in any case)
# `--c-string`, whose literals compile many times as fast and take no BYTES_PER_LINE or texts.
# FORM asm assembles the listing of `--asm`, faster still; FORM incbin assembles a small source
# that includes SOURCE's bytes as they are (.incbin), at the speed of a copy, and takes no
# BYTES_PER_LINE or texts either. Both need GCC or Clang and an ELF system, and neither ASM: the
# folder's C or C++ compiler assembles where ASM is not enabled.
# The bytes are a source of <target> of their own, compiled once, as C where the calling folder
# has C enabled and the target has C sources or none of C++, and as C++ otherwise; the sources include "<NAME>.h", or "<dir>/<NAME>.h" with
# HEADER_DIR, for its declarations. With HEADER_ONLY the header itself holds the bytes, and
# STATIC lets several files of the target include it. Lines end in LF unless LINE_END says crlf.
# The listing is made again when SOURCE, the options or octavel-cli change, and only then; the
# header of declarations is written only when it changes, so that its includers compile again
# only when the size of the bytes does.

include_guard(GLOBAL)
include("${CMAKE_CURRENT_LIST_DIR}/OctavelAssembly.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/OctavelNames.cmake")

# Policies as this file expects them, whatever the calling project asks for: a function keeps the
# policies of the place where it is defined.
cmake_policy(PUSH)
cmake_policy(VERSION 3.20...3.25)
if(POLICY CMP0174)
    # A single-value keyword followed by "" is given, with an empty value.
    cmake_policy(SET CMP0174 NEW)
endif()

# A text as a quoted CMake argument of a custom command that evaluates back to exactly that text,
# through the parser and through generator expressions.
function(_octavel_quote_argument variable text)
    string(REPLACE "$<" "$<1:$><" text "${text}")
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "$" "\\$" text "${text}")
    set(${variable} "\"${text}\"" PARENT_SCOPE)
endfunction()

# _octavel_check_target(<problem> <target>): the target exists, and the calling folder makes it.
function(_octavel_check_target problem target)
    if(NOT TARGET "${target}")
        message(FATAL_ERROR "${problem}: there is no target named \"${target}\".")
    endif()
    # A custom command's output is made only for targets of the folder that calls it.
    get_target_property(target_folder "${target}" SOURCE_DIR)
    if(NOT target_folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        message(FATAL_ERROR "${problem}: call it in ${target_folder}, the folder that makes the "
                            "target; from elsewhere the header would never be made.")
    endif()
endfunction()

# _octavel_definition_extension(<variable> <target> <problem> <remedy>): c or cpp, the language
# the target compiles, so that its flags fit: C where it has C sources or none of C++, as C
# compiles a large array quickest and links into C++ alike; C++ for a target of C++ alone.
# Where the calling folder enables neither, CMake stops with the problem and the remedy.
function(_octavel_definition_extension variable target problem remedy)
    set(target_languages "")
    get_target_property(target_sources "${target}" SOURCES)
    foreach(target_source IN LISTS target_sources)
        # A source of a generator expression has no properties before generation.
        if(target_source MATCHES "\\$<")
            continue()
        endif()
        get_source_file_property(source_language "${target_source}" LANGUAGE)
        if(source_language STREQUAL "C" OR
           (NOT source_language AND target_source MATCHES "\\.c$"))
            list(APPEND target_languages C)
        elseif(source_language STREQUAL "CXX" OR
               (NOT source_language AND target_source MATCHES "\\.(cc|cp|cpp|cxx|c\\+\\+|C|CPP)$"))
            list(APPEND target_languages CXX)
        endif()
    endforeach()
    if(CMAKE_C_COMPILER_LOADED AND ("C" IN_LIST target_languages OR
                                    NOT "CXX" IN_LIST target_languages))
        set(${variable} c PARENT_SCOPE)
    elseif(CMAKE_CXX_COMPILER_LOADED)
        set(${variable} cpp PARENT_SCOPE)
    elseif(CMAKE_C_COMPILER_LOADED)
        set(${variable} c PARENT_SCOPE)
    else()
        message(FATAL_ERROR "${problem}: the folder enables neither C nor CXX, one of which "
                            "compiles the bytes${remedy}.")
    endif()
endfunction()

# _octavel_check_alignment(<problem> <value>): ALIGN as octavel-cli takes it, decimal or after 0x,
# a power of two up to 4096, or CMake stops, rather than the build.
function(_octavel_check_alignment problem value)
    set(power OFF)
    if(value MATCHES "^(0*[1-9][0-9]?[0-9]?[0-9]?|0[xX]0*[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F])$")
        math(EXPR number "${value}")
        math(EXPR rest "${number} & (${number} - 1)")
        if(number GREATER 0 AND number LESS_EQUAL 4096 AND rest EQUAL 0)
            set(power ON)
        endif()
    endif()
    if(NOT power)
        message(FATAL_ERROR "${problem}: ALIGN is ${value}, not a power of two up to 4096.")
    endif()
endfunction()

# _octavel_check_name(<problem> <name>): NAME is an identifier that octavel-cli takes for an array
# or a bundle, in C and in C++, or CMake stops and says why.
function(_octavel_check_name problem name)
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "${problem}: NAME \"${name}\" is not a C identifier.")
    endif()
    # C keeps __x and _X; C++ any name that holds __, as the count of x_ would: x__len.
    if(name MATCHES "__|_$|^_[A-Z]")
        message(FATAL_ERROR "${problem}: NAME \"${name}\" is one the compilers keep for "
                            "themselves: it holds __, ends in _ or begins with _ and a capital.")
    endif()
    _octavel_reserved_names(reserved)
    if(name IN_LIST reserved)
        message(FATAL_ERROR "${problem}: NAME \"${name}\" is a keyword of C or C++, main or a "
                            "macro that gcc predefines.")
    endif()
endfunction()

# _octavel_claim_names(<problem> <target> <name> LISTING|RESOURCE): a listing or a bundle of the
# target gets the name, its header "<name>.h" and its symbols, unless another of the target's has
# one of them: a listing defines NAME and NAME_len, a bundle NAME_N and NAME_N_len for each file
# N, NAME_resources, NAME_count and NAME_find. A bundle's N may be any number, as a glob's files
# come and go.
function(_octavel_claim_names problem target name kind)
    get_property(listings TARGET "${target}" PROPERTY OCTAVEL_LISTING_NAMES)
    get_property(bundles TARGET "${target}" PROPERTY OCTAVEL_RESOURCE_NAMES)
    if(name IN_LIST listings)
        message(FATAL_ERROR "${problem}: the target already has a listing named ${name}.")
    elseif(name IN_LIST bundles)
        message(FATAL_ERROR "${problem}: the target already has a resource bundle named ${name}.")
    endif()
    set(bundle_symbols "_((0|[1-9][0-9]*)(_len)?|resources|count|find)$")
    set(clash "")
    if(kind STREQUAL "LISTING")
        foreach(bundle IN LISTS bundles)
            if(name MATCHES "^${bundle}${bundle_symbols}")
                set(clash "the target's resource bundle ${bundle}")
            endif()
        endforeach()
        foreach(listing IN LISTS listings)
            if(name STREQUAL "${listing}_len" OR listing STREQUAL "${name}_len")
                set(clash "the target's listing ${listing}")
            endif()
        endforeach()
    else()
        foreach(listing IN LISTS listings)
            if(listing MATCHES "^${name}${bundle_symbols}")
                set(clash "the target's listing ${listing}")
            endif()
        endforeach()
    endif()
    if(NOT clash STREQUAL "")
        string(REPLACE RESOURCE "resource bundle" kind "${kind}")
        string(TOLOWER "${kind}" kind)
        message(FATAL_ERROR "${problem}: the ${kind} ${name} and ${clash} would define a symbol of "
                            "the same name; a listing defines NAME and NAME_len, a bundle NAME_N "
                            "and NAME_N_len for its files, NAME_resources, NAME_count and "
                            "NAME_find.")
    endif()
    set_property(TARGET "${target}" APPEND PROPERTY OCTAVEL_${kind}_NAMES "${name}")
endfunction()

# _octavel_check_path(<problem> <what> <path>): the absolute path reaches the build tools and
# octavel-cli as written, or CMake stops and names it.
function(_octavel_check_path problem what path)
    # CMake takes ";" for a list, a backslash for a folder and "$<" for an expression; make and
    # Ninja take "$(" for a variable and "|" for a separator of their own, and neither they nor the
    # list of names that octavel-cli reads carry a line break.
    if(path MATCHES ";" AND path MATCHES "[][]")
        message(FATAL_ERROR "${problem}: ${what} \"${path}\" is several names that CMake joined "
                            "into one: a \"[\" without its \"]\" joins the names after it, up to "
                            "a \"]\" or the end; rename the file with the lone bracket.")
    endif()
    if(path MATCHES "[;\\\\|\n\r]|\\$[(<]")
        message(FATAL_ERROR "${problem}: ${what} \"${path}\" holds a \";\", a backslash, \"|\", "
                            "\"$(\", \"$<\" or a line break, which CMake or the build tools take "
                            "for their own; give it a name without them.")
    endif()
    # The commands run in /bin/sh, which CMake leaves these to: a pattern of other files' names.
    if(path MATCHES "[][?]")
        message(FATAL_ERROR "${problem}: ${what} \"${path}\" holds a \"?\", \"[\" or \"]\", which "
                            "the shell that runs the build's commands takes for a pattern of "
                            "other files' names; give it a name without them.")
    endif()
    # A Makefile's rule takes ":" for its own and ends a name at a tab or a blank at its end.
    if(CMAKE_GENERATOR STREQUAL "Unix Makefiles" AND path MATCHES "[:\t]|[ ]$")
        message(FATAL_ERROR "${problem}: ${what} \"${path}\" holds a \":\" or a tab, or ends in a "
                            "blank, which a Makefile cannot name; give it another name, or "
                            "generate for Ninja.")
    endif()
endfunction()

# _octavel_check_unhidden(<problem> <target> <included>): #include "<included>" finds a file of
# that name beside the including file first, which would hide the generated header from the
# target's files in that folder. Only the target's sources known so far are looked at.
function(_octavel_check_unhidden problem target included)
    get_target_property(sources "${target}" SOURCES)
    get_target_property(source_dir "${target}" SOURCE_DIR)
    set(folders "")
    foreach(source IN LISTS sources)
        # Generated sources, the listings' own among them, stand beside their own headers.
        if(source MATCHES "\\$<")
            continue()
        endif()
        get_source_file_property(generated "${source}" TARGET_DIRECTORY "${target}" GENERATED)
        if(NOT generated)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}")
            cmake_path(GET source PARENT_PATH folder)
            list(APPEND folders "${folder}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(folder IN LISTS folders)
        if(EXISTS "${folder}/${included}" AND NOT IS_DIRECTORY "${folder}/${included}")
            message(FATAL_ERROR "${problem}: #include \"${included}\" would find "
                                "${folder}/${included} instead of the generated header; give "
                                "another NAME.")
        endif()
    endforeach()
endfunction()

# _octavel_add_include_folder(<target> <folder>): the target's files find the headers of
# <folder> by #include "<NAME>.h" only, where the compiler allows: a NAME such as time must
# not hide <time.h> from the whole target.
function(_octavel_add_include_folder target folder)
    set(quote_only "$<OR:$<COMPILE_LANG_AND_ID:C,GNU,Clang,AppleClang>,$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>>")
    target_compile_options("${target}" PRIVATE "$<${quote_only}:-iquote${folder}>")
    target_include_directories("${target}" PRIVATE "$<$<NOT:${quote_only}>:${folder}>")
endfunction()

function(octavel_add_listing target)
    set(flags HEADER_ONLY STATIC MUTABLE NUL)
    set(numbers ALIGN BYTES_PER_LINE OFFSET LENGTH)
    set(texts LINE_PREFIX VALUE_PREFIX LINE_SUFFIX)
    set(values SOURCE NAME FORM HEADER_DIR LENGTH_TYPE LINE_END ${numbers} ${texts})
    cmake_parse_arguments(PARSE_ARGV 1 arg "${flags}" "${values}" "")
    set(problem "octavel_add_listing(${target})")

    _octavel_check_target("${problem}" "${target}")
    if(arg_UNPARSED_ARGUMENTS)
        list(JOIN arg_UNPARSED_ARGUMENTS " " unknown)
        message(FATAL_ERROR "${problem}: unknown arguments: ${unknown}")
    endif()
    # The parser keeps the last of a repeated keyword without a word; two values for one thing
    # are a mistake to point out, not to settle silently.
    set(given "")
    math(EXPR last "${ARGC} - 1")
    foreach(index RANGE 1 ${last})
        if("${ARGV${index}}" IN_LIST flags OR "${ARGV${index}}" IN_LIST values)
            if("${ARGV${index}}" IN_LIST given)
                message(FATAL_ERROR "${problem}: ${ARGV${index}} is given twice.")
            endif()
            list(APPEND given "${ARGV${index}}")
        endif()
    endforeach()
    foreach(keyword IN LISTS arg_KEYWORDS_MISSING_VALUES)
        if(keyword IN_LIST texts)
            message(FATAL_ERROR "${problem}: ${keyword} needs a value; \"\" gives an empty text.")
        endif()
        message(FATAL_ERROR "${problem}: ${keyword} needs a value.")
    endforeach()
    # Before CMake 3.31 a keyword followed by "" leaves its variable undefined, as if it were not
    # given; a text may be empty, so look for such pairs among the arguments themselves.
    # ARGV beyond ARGC may be the caller's, where the call comes from a function.
    foreach(index RANGE 1 ${last})
        math(EXPR next "${index} + 1")
        if("${ARGV${index}}" IN_LIST values AND next LESS ARGC AND "${ARGV${next}}" STREQUAL "")
            set(arg_${ARGV${index}} "")
        endif()
    endforeach()
    foreach(keyword IN ITEMS SOURCE NAME FORM HEADER_DIR LENGTH_TYPE LINE_END ${numbers})
        if(DEFINED arg_${keyword} AND "${arg_${keyword}}" STREQUAL "")
            message(FATAL_ERROR "${problem}: ${keyword} must not be empty.")
        endif()
    endforeach()
    foreach(keyword IN ITEMS SOURCE NAME)
        if(NOT DEFINED arg_${keyword})
            message(FATAL_ERROR "${problem}: ${keyword} is missing.")
        endif()
    endforeach()
    _octavel_check_name("${problem}" "${arg_NAME}")
    # An array that links from other files under a name of the C library would stand in for the
    # library's own function or object in the whole program.
    if(NOT arg_STATIC)
        _octavel_c_library_names(library)
        foreach(symbol IN ITEMS "${arg_NAME}" "${arg_NAME}_len")
            if(symbol IN_LIST library)
                message(FATAL_ERROR "${problem}: ${symbol} is a name of the C library, which the "
                                    "bytes would take from it; give another NAME, or HEADER_ONLY "
                                    "STATIC.")
            endif()
        endforeach()
    endif()
    set(form array)
    if(DEFINED arg_FORM)
        string(TOLOWER "${arg_FORM}" form)
        if(NOT form MATCHES "^(array|string|asm|incbin)$")
            message(FATAL_ERROR "${problem}: FORM is \"${arg_FORM}\", not array, string, asm or "
                                "incbin.")
        endif()
        if(form MATCHES "^(string|incbin)$")
            foreach(keyword IN ITEMS BYTES_PER_LINE ${texts})
                if(DEFINED arg_${keyword})
                    message(FATAL_ERROR "${problem}: ${keyword} does not apply to FORM ${form}.")
                endif()
            endforeach()
        endif()
    endif()
    set(declaring_option "--c-array")
    if(form STREQUAL "string")
        set(declaring_option "--c-string")
    elseif(form MATCHES "^(asm|incbin)$")
        # The header of FORM incbin is the one of the same bytes' listing.
        set(declaring_option "--asm")
        if(arg_HEADER_ONLY)
            message(FATAL_ERROR "${problem}: HEADER_ONLY does not apply to FORM ${form}, whose "
                                "bytes are assembled into an object of their own.")
        endif()
    endif()
    # A static definition compiled on its own would be seen by no other file.
    if(arg_STATIC AND NOT arg_HEADER_ONLY)
        message(FATAL_ERROR "${problem}: STATIC applies to HEADER_ONLY; without it the bytes are "
                            "compiled once and every file includes their declaration.")
    endif()
    # octavel-cli would refuse it only when the build runs.
    if(DEFINED arg_ALIGN)
        _octavel_check_alignment("${problem}" "${arg_ALIGN}")
    endif()
    if(arg_BYTES_PER_LINE MATCHES "^[0-9]+$" AND
       (arg_BYTES_PER_LINE LESS 1 OR arg_BYTES_PER_LINE GREATER 4096))
        message(FATAL_ERROR "${problem}: BYTES_PER_LINE is ${arg_BYTES_PER_LINE}, not 1 to 4096.")
    endif()
    if(DEFINED arg_LINE_END AND NOT arg_LINE_END MATCHES "^(lf|crlf)$")
        message(FATAL_ERROR "${problem}: LINE_END is \"${arg_LINE_END}\", not lf or crlf.")
    endif()
    # CR LF in a header of a Unix build is noise in every diff and editor.
    if(NOT DEFINED arg_LINE_END)
        set(arg_LINE_END lf)
    endif()
    if(DEFINED arg_LENGTH_TYPE AND NOT arg_LENGTH_TYPE MATCHES
       "^(unsigned int|unsigned long|unsigned long long|size_t)$")
        message(FATAL_ERROR "${problem}: LENGTH_TYPE is \"${arg_LENGTH_TYPE}\", not unsigned int, "
                            "unsigned long, unsigned long long or size_t.")
    endif()
    # The folder goes into an #include between quotes and into a path of the build tree.
    if(DEFINED arg_HEADER_DIR AND NOT arg_HEADER_DIR MATCHES
       "^[A-Za-z0-9_+-][A-Za-z0-9_.+-]*(/[A-Za-z0-9_+-][A-Za-z0-9_.+-]*)*$")
        message(FATAL_ERROR "${problem}: HEADER_DIR \"${arg_HEADER_DIR}\" is not a relative folder "
                            "of letters, digits and _ . + - such as assets/v1.")
    endif()
    # What the build tools cannot pass on as written: make and Ninja take "$(" for a variable of
    # their own, and neither carries a line break within a command.
    foreach(keyword IN LISTS texts)
        if(DEFINED arg_${keyword} AND arg_${keyword} MATCHES "\\$\\(|\n|\r")
            message(FATAL_ERROR "${problem}: ${keyword} holds \"$(\", a line break or a "
                                "carriage return, which the build tools cannot pass on.")
        endif()
    endforeach()
    cmake_path(ABSOLUTE_PATH arg_SOURCE BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE source)
    _octavel_check_path("${problem}" SOURCE "${source}")
    if(form MATCHES "^(asm|incbin)$")
        _octavel_assembler_language(assembler_language "${problem}: FORM ${form}")
        set(definition_extension s)
    elseif(NOT arg_HEADER_ONLY)
        _octavel_definition_extension(definition_extension "${target}" "${problem}"
                                      "; enable one, or give HEADER_ONLY")
    endif()
    _octavel_claim_names("${problem}" "${target}" "${arg_NAME}" LISTING)

    # A folder per target: two targets may list the same file under the same name. Only its
    # include/ is searched, so the definitions, and FORM incbin's first header, stay out of sight.
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/octavel_listings/${target}")
    set(include_folder "${folder}/include")
    set(included "${arg_NAME}.h")
    if(DEFINED arg_HEADER_DIR)
        set(included "${arg_HEADER_DIR}/${arg_NAME}.h")
    endif()
    set(header "${include_folder}/${included}")
    get_filename_component(header_folder "${header}" DIRECTORY)

    # Each argument quoted on its own: the texts may hold ";", "[" or a trailing "\", which a
    # CMake list cannot carry.
    set(command "--quiet ${declaring_option}=${arg_NAME}")
    foreach(flag IN ITEMS STATIC MUTABLE NUL)
        if(arg_${flag})
            string(TOLOWER " --${flag}" option)
            string(APPEND command "${option}")
        endif()
    endforeach()
    foreach(keyword IN ITEMS LENGTH_TYPE LINE_END ${numbers} ${texts})
        if(DEFINED arg_${keyword})
            string(TOLOWER "--${keyword}" option)
            string(REPLACE "_" "-" option "${option}")
            _octavel_quote_argument(argument "${option}=${arg_${keyword}}")
            string(APPEND command " ${argument}")
        endif()
    endforeach()
    _octavel_quote_argument(quoted_source "${source}")
    _octavel_quote_argument(quoted_header "${header}")
    _octavel_quote_argument(quoted_folder "${folder}")
    _octavel_quote_argument(quoted_header_folder "${header_folder}")
    _octavel_quote_argument(comment "Listing ${arg_SOURCE} as ${included} for ${target}")
    if(arg_HEADER_ONLY)
        string(APPEND command " ${quoted_source} ${quoted_header}")
        set(outputs "OUTPUT ${quoted_header}")
        set(copy "")
        set(generated "${header}")
    else()
        set(definition "${folder}/${arg_NAME}.${definition_extension}")
        set(listing "${definition}")
        if(form STREQUAL "incbin")
            set(incbin_options "")
            foreach(keyword IN ITEMS NUL MUTABLE)
                if(arg_${keyword})
                    list(APPEND incbin_options ${keyword})
                endif()
            endforeach()
            foreach(keyword IN ITEMS ALIGN OFFSET LENGTH LENGTH_TYPE)
                if(DEFINED arg_${keyword})
                    list(APPEND incbin_options ${keyword} "${arg_${keyword}}")
                endif()
            endforeach()
            file(MAKE_DIRECTORY "${folder}")
            _octavel_write_incbin_source("${definition}" NAME "${arg_NAME}" FILE "${source}"
                                         ${incbin_options})
            # Only the header is made at build time, of the count that the listing would have.
            set(listing /dev/null)
        endif()
        # The header keeps its time while its text stays (--keep-same-header), so that the
        # files that include it compile again only for a new size: Ninja, told by BYPRODUCTS,
        # looks at it again after the command, and the Makefiles compile in a make run after
        # the one of the command. FORM incbin's only output is the header, which must then be
        # new: a first one is copied into include/ where it differs.
        set(first_header "${folder}/${arg_NAME}.h")
        _octavel_quote_argument(quoted_definition "${listing}")
        _octavel_quote_argument(quoted_first_header "${first_header}")
        if(form STREQUAL "incbin")
            _octavel_quote_argument(header_option "--header=${first_header}")
            set(outputs "OUTPUT ${quoted_first_header} BYPRODUCTS ${quoted_header}")
            set(copy "COMMAND \"${CMAKE_COMMAND}\" -E copy_if_different")
            string(APPEND copy " ${quoted_first_header} ${quoted_header}")
        else()
            _octavel_quote_argument(header_option "--header=${header}")
            set(header_option "--keep-same-header ${header_option}")
            set(outputs "OUTPUT ${quoted_definition} BYPRODUCTS ${quoted_header}")
            set(copy "")
        endif()
        string(APPEND command " ${header_option} ${quoted_source} ${quoted_definition}")
        set(generated "${definition}")
    endif()

    # A changed command lists the file again by itself: Ninja compares command lines, and the
    # Makefiles delete an output whose rule changed (CMakeFiles/CMakeRuleHashes.txt).
    # The folders are made again should the build tree have lost them.
    cmake_language(EVAL CODE "
        add_custom_command(
            ${outputs}
            COMMAND \"${CMAKE_COMMAND}\" -E make_directory ${quoted_folder} ${quoted_header_folder}
            COMMAND Octavel::octavel-cli ${command}
            ${copy}
            DEPENDS ${quoted_source} \"$<TARGET_FILE:Octavel::octavel-cli>\"
            COMMENT ${comment}
            VERBATIM)")
    if(form STREQUAL "asm")
        _octavel_assemble("${target}" "${definition}")
    elseif(form STREQUAL "incbin")
        _octavel_assemble("${target}" "${definition}" DEPENDS "${source}")
        # The header's command runs before the target's files compile.
        set(generated "${first_header}")
        target_sources("${target}" PRIVATE "${generated}")
    else()
        target_sources("${target}" PRIVATE "${generated}")
    endif()
    # Large and needing nothing of the target: no moc scan, no precompiled header, and no unity
    # source, which would compile the other files again whenever the bytes change.
    set_source_files_properties("${generated}" PROPERTIES
        SKIP_AUTOGEN ON SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    _octavel_check_unhidden("${problem}" "${target}" "${included}")
    _octavel_add_include_folder("${target}" "${include_folder}")
endfunction()

cmake_policy(POP)
