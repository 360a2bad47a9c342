# Where an installed Octavel puts its files, and the Debian package made from them.
include(GNUInstallDirs)

install(TARGETS octavel octavel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${OCTAVEL_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/${OCTAVEL_DESKTOP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
    install(FILES data/icons/octavel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${OCTAVEL_DESKTOP_ID}.png)
endforeach()
set(OCTAVEL_VERSION ${PROJECT_VERSION})
configure_file(docs/octavel-cli.1 ${PROJECT_BINARY_DIR}/octavel-cli.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/octavel-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME octavel)
set(CPACK_PACKAGE_VENDOR "Octavel developers")
set(CPACK_PACKAGE_CONTACT "Octavel developers <octavel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns any file into a hexadecimal text listing")
set(CPACK_PACKAGE_DESCRIPTION "Octavel writes every byte of a file as two uppercase hex digits \
behind a value prefix, comma separated, 8, 16 or 32 to a line, ready for a C array or an \
assembler source. It comes as a desktop program and as octavel-cli for scripts and build systems.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The libraries the programs link decide the dependencies, not a hand-written list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
