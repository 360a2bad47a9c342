# Where an installed Octavel puts its files: the component cli holds octavel-cli, its manual page
# and the CMake package; the component gui the window program, its desktop entry and icons.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS octavel-cli EXPORT OctavelTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
set(OCTAVEL_VERSION ${PROJECT_VERSION})
configure_file(docs/octavel-cli.1 ${PROJECT_BINARY_DIR}/octavel-cli.1 @ONLY)
# Compressed, as Debian wants manual pages; without a name or time inside, so that builds agree.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/octavel-cli.1.gz
    COMMAND gzip -9 --no-name --keep --force ${PROJECT_BINARY_DIR}/octavel-cli.1
    DEPENDS ${PROJECT_BINARY_DIR}/octavel-cli.1
    VERBATIM)
add_custom_target(octavel_manual_page ALL DEPENDS ${PROJECT_BINARY_DIR}/octavel-cli.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/octavel-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)

set(octavel_package_dir lib/cmake/Octavel)
install(EXPORT OctavelTargets NAMESPACE Octavel:: DESTINATION ${octavel_package_dir} COMPONENT cli)
# octavel-cli serves builds for any processor, and a newer 0.x may change octavel_add_listing().
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OctavelConfigVersion.cmake
    COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES
        cmake/OctavelConfig.cmake
        cmake/OctavelAddListing.cmake
        ${PROJECT_BINARY_DIR}/OctavelConfigVersion.cmake
    DESTINATION ${octavel_package_dir} COMPONENT cli)

if(OCTAVEL_BUILD_GUI)
    install(TARGETS octavel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
    install(FILES data/${OCTAVEL_DESKTOP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
    install(FILES data/icons/${OCTAVEL_DESKTOP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)
    foreach(size 16 32 48 64 128 256)
        install(FILES data/icons/octavel-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${OCTAVEL_DESKTOP_ID}.png COMPONENT gui)
    endforeach()
endif()
