# octavel_add_listing(<target> SOURCE <file> NAME <identifier> [FORM array|string] [STATIC] [NUL]
#                     [ALIGN n] [BYTES_PER_LINE n] [LINE_PREFIX text] [VALUE_PREFIX text]
#                     [LINE_SUFFIX text] [LINE_END lf|crlf] [OFFSET n] [LENGTH n])
#
# Lists SOURCE at build time into <NAME>.h, a C and C++ declaration of its bytes written by
# `octavel-cli --c-array`, or with FORM string (in any case) by `octavel-cli --c-string`, whose
# literals compile many times as fast and take no BYTES_PER_LINE or texts. The sources of
# <target> include it as "<NAME>.h". The header is written again when SOURCE, the options or
# octavel-cli change, and only then.

include_guard(GLOBAL)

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

function(octavel_add_listing target)
    set(flags STATIC NUL)
    set(numbers ALIGN BYTES_PER_LINE OFFSET LENGTH)
    set(texts LINE_PREFIX VALUE_PREFIX LINE_SUFFIX)
    set(values SOURCE NAME FORM LINE_END ${numbers} ${texts})
    cmake_parse_arguments(PARSE_ARGV 1 arg "${flags}" "${values}" "")
    set(problem "octavel_add_listing(${target})")

    if(NOT TARGET "${target}")
        message(FATAL_ERROR "${problem}: there is no target named \"${target}\".")
    endif()
    # A custom command's output is made only for targets of the folder that calls it.
    get_target_property(target_folder "${target}" SOURCE_DIR)
    if(NOT target_folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        message(FATAL_ERROR "${problem}: call it in ${target_folder}, the folder that makes the "
                            "target; from elsewhere the header would never be made.")
    endif()
    if(arg_UNPARSED_ARGUMENTS)
        list(JOIN arg_UNPARSED_ARGUMENTS " " unknown)
        message(FATAL_ERROR "${problem}: unknown arguments: ${unknown}")
    endif()
    foreach(keyword IN LISTS arg_KEYWORDS_MISSING_VALUES)
        if(keyword IN_LIST texts)
            message(FATAL_ERROR "${problem}: ${keyword} needs a value; \"\" gives an empty text.")
        endif()
        message(FATAL_ERROR "${problem}: ${keyword} needs a value.")
    endforeach()
    # Before CMake 3.31 a keyword followed by "" leaves its variable undefined, as if it were not
    # given; a text may be empty, so look for such pairs among the arguments themselves.
    foreach(index RANGE 1 ${ARGC})
        math(EXPR next "${index} + 1")
        if("${ARGV${index}}" IN_LIST values AND DEFINED ARGV${next} AND "${ARGV${next}}" STREQUAL "")
            set(arg_${ARGV${index}} "")
        endif()
    endforeach()
    foreach(keyword IN ITEMS SOURCE NAME FORM LINE_END ${numbers})
        if(DEFINED arg_${keyword} AND "${arg_${keyword}}" STREQUAL "")
            message(FATAL_ERROR "${problem}: ${keyword} must not be empty.")
        endif()
    endforeach()
    foreach(keyword IN ITEMS SOURCE NAME)
        if(NOT DEFINED arg_${keyword})
            message(FATAL_ERROR "${problem}: ${keyword} is missing.")
        endif()
    endforeach()
    if(NOT arg_NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "${problem}: NAME \"${arg_NAME}\" is not a C identifier.")
    endif()
    set(declaring_option "--c-array")
    if(DEFINED arg_FORM)
        string(TOLOWER "${arg_FORM}" form)
        if(NOT form MATCHES "^(array|string)$")
            message(FATAL_ERROR "${problem}: FORM is \"${arg_FORM}\", not array or string.")
        endif()
        if(form STREQUAL "string")
            set(declaring_option "--c-string")
            foreach(keyword IN ITEMS BYTES_PER_LINE ${texts})
                if(DEFINED arg_${keyword})
                    message(FATAL_ERROR "${problem}: ${keyword} does not apply to FORM string.")
                endif()
            endforeach()
        endif()
    endif()
    if(DEFINED arg_LINE_END AND NOT arg_LINE_END MATCHES "^(lf|crlf)$")
        message(FATAL_ERROR "${problem}: LINE_END is \"${arg_LINE_END}\", not lf or crlf.")
    endif()
    # What the build tools cannot pass on as written: make and Ninja take "$(" for a variable of
    # their own, and neither carries a line break within a command.
    foreach(keyword IN LISTS texts)
        if(DEFINED arg_${keyword} AND arg_${keyword} MATCHES "\\$\\(|\n|\r")
            message(FATAL_ERROR "${problem}: ${keyword} holds \"$(\", a line break or a "
                                "carriage return, which the build tools cannot pass on.")
        endif()
    endforeach()
    # CMake takes ";" for a list, a backslash for a folder and "$<" for an expression.
    if(arg_SOURCE MATCHES "[;\\\\]|\\$<")
        message(FATAL_ERROR "${problem}: SOURCE \"${arg_SOURCE}\" holds a \";\", a backslash or "
                            "\"$<\"; give the file a name without them.")
    endif()
    get_property(names TARGET "${target}" PROPERTY OCTAVEL_LISTING_NAMES)
    if(arg_NAME IN_LIST names)
        message(FATAL_ERROR "${problem}: the target already has a listing named ${arg_NAME}.")
    endif()
    set_property(TARGET "${target}" APPEND PROPERTY OCTAVEL_LISTING_NAMES "${arg_NAME}")

    get_filename_component(source "${arg_SOURCE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    # A folder per target: two targets may list the same file under the same name.
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/octavel_listings/${target}")
    set(header "${folder}/${arg_NAME}.h")

    # Each argument quoted on its own: the texts may hold ";", "[" or a trailing "\", which a
    # CMake list cannot carry.
    set(command "--quiet ${declaring_option}=${arg_NAME}")
    foreach(flag IN LISTS flags)
        if(arg_${flag})
            string(TOLOWER " --${flag}" option)
            string(APPEND command "${option}")
        endif()
    endforeach()
    foreach(keyword IN ITEMS LINE_END ${numbers} ${texts})
        if(DEFINED arg_${keyword})
            string(TOLOWER "--${keyword}" option)
            string(REPLACE "_" "-" option "${option}")
            _octavel_quote_argument(argument "${option}=${arg_${keyword}}")
            string(APPEND command " ${argument}")
        endif()
    endforeach()
    _octavel_quote_argument(quoted_source "${source}")
    _octavel_quote_argument(quoted_header "${header}")
    string(APPEND command " ${quoted_source} ${quoted_header}")

    # A changed command lists the file again by itself: Ninja compares command lines, and the
    # Makefiles delete an output whose rule changed (CMakeFiles/CMakeRuleHashes.txt).
    _octavel_quote_argument(comment "Listing ${arg_SOURCE} as ${arg_NAME}.h for ${target}")
    _octavel_quote_argument(quoted_folder "${folder}")
    # The folder is made again should the build tree have lost it.
    cmake_language(EVAL CODE "
        add_custom_command(
            OUTPUT ${quoted_header}
            COMMAND \"${CMAKE_COMMAND}\" -E make_directory ${quoted_folder}
            COMMAND Octavel::octavel-cli ${command}
            DEPENDS ${quoted_source} \"$<TARGET_FILE:Octavel::octavel-cli>\"
            COMMENT ${comment}
            VERBATIM)")
    target_sources("${target}" PRIVATE "${header}")
    # Found by #include "<NAME>.h" only, where the compiler allows: a NAME such as time must not
    # hide <time.h> from the whole target.
    set(quote_only "$<OR:$<COMPILE_LANG_AND_ID:C,GNU,Clang,AppleClang>,$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>>")
    target_compile_options("${target}" PRIVATE "$<${quote_only}:-iquote${folder}>")
    target_include_directories("${target}" PRIVATE "$<$<NOT:${quote_only}>:${folder}>")
endfunction()

cmake_policy(POP)
