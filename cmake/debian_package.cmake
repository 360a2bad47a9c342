# The Debian packages made from an installed Octavel: octavel-cli on its own, without Qt, and
# octavel with the window program, which brings octavel-cli along.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME octavel)
set(CPACK_PACKAGE_VENDOR "The Octavel developers")
set(CPACK_PACKAGE_CONTACT "The Octavel developers <octavel@octavel.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://octavel.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The libraries the programs link decide the dependencies, not a hand-written list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# Named even when it is the only one: CPack would make a lone component the package octavel.
set(CPACK_COMPONENTS_ALL cli)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME octavel-cli)
# Each description begins with a synopsis of its own, so that a search tells the packages apart;
# an empty summary keeps CPack from putting the project's one in front of both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_CLI_DESCRIPTION "command line tool that turns any file into a hex listing or C array
The command line program octavel-cli writes every byte of a file as two
uppercase hex digits behind a value prefix, comma separated, 8, 16 or 32 to
a line, ready for a C array or an assembler source, or as a C and C++
declaration that compiles. Its CMake package lets a build embed files
through octavel_add_listing(). It needs no desktop toolkit.")
# Until 0.2.0 the package octavel held octavel-cli too.
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "octavel (<< 0.2.0)")
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "octavel (<< 0.2.0)")
# The system's reasons in octavel-cli's messages, in their language.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS libc-l10n)

if(OCTAVEL_BUILD_GUI)
    list(APPEND CPACK_COMPONENTS_ALL gui)
    set(CPACK_DEBIAN_GUI_PACKAGE_NAME octavel)
    set(CPACK_DEBIAN_GUI_DESCRIPTION "desktop program that turns any file into a hexadecimal text listing
The desktop program Octavel writes every byte of a file as two uppercase
hex digits behind a value prefix, comma separated, 8, 16 or 32 to a line,
ready for a C array or an assembler source. It brings along octavel-cli,
its companion for scripts and build systems.")
    # Those who have the package octavel keep octavel-cli.
    set(CPACK_COMPONENT_GUI_DEPENDS cli)
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
    # Qt's own words (the file dialogs, the buttons of boxes) in the desktop's language.
    set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()
include(CPack)
