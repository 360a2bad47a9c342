# The message catalogues of the languages in po/LINGUAS, compiled from po/LANGUAGE.po by
# msgfmt, which checks them as it goes. Part of another build without gettext, Octavel leaves
# them out and octavel-cli speaks English.
find_program(OCTAVEL_MSGFMT msgfmt)
if(NOT OCTAVEL_MSGFMT)
    # The window's German is its catalogue.
    if(PROJECT_IS_TOP_LEVEL OR OCTAVEL_BUILD_GUI)
        message(FATAL_ERROR "Octavel's message catalogues need msgfmt: apt-get install gettext")
    endif()
    message(STATUS "Octavel: no msgfmt, so octavel-cli speaks English alone")
endif()
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/LINGUAS OCTAVEL_LANGUAGES REGEX "^[^#]")
set(OCTAVEL_TEXT_DOMAIN octavel)

# octavel_compile_catalogue(<language> <output>): the rule that makes <output>.
function(octavel_compile_catalogue language output)
    cmake_path(GET output PARENT_PATH folder)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${OCTAVEL_MSGFMT} --check --output-file=${output}
                ${PROJECT_SOURCE_DIR}/po/${language}.po
        DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
        VERBATIM)
endfunction()
