# Where an installed Octavel puts its files: the component cli holds octavel-cli, its manual page
# and the CMake package; the component gui the window program, its manual page, desktop entry,
# AppStream metadata and icons. Each brings the copyright and the changelog along.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS octavel-cli EXPORT OctavelTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
foreach(catalogue IN LISTS OCTAVEL_CLI_CATALOGUES)
    cmake_path(GET catalogue PARENT_PATH folder)
    cmake_path(GET folder PARENT_PATH folder)
    cmake_path(GET folder FILENAME language)
    install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES
            COMPONENT cli)
endforeach()
set(OCTAVEL_VERSION ${PROJECT_VERSION})
# octavel_gzip(<file> <output variable>): the file compressed in the build folder, as Debian
# wants manual pages and changelogs; without a name or time inside, so that builds agree.
function(octavel_gzip file output)
    cmake_path(GET file FILENAME name)
    set(compressed ${PROJECT_BINARY_DIR}/gzip/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND gzip -9 --no-name --stdout ${file} > ${compressed}
        DEPENDS ${file}
        VERBATIM)
    set(${output} ${compressed} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/gzip)

configure_file(docs/octavel-cli.1 ${PROJECT_BINARY_DIR}/octavel-cli.1 @ONLY)
octavel_gzip(${PROJECT_BINARY_DIR}/octavel-cli.1 cli_manual_page)
octavel_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog changelog)
set(compressed_files ${cli_manual_page} ${changelog})
install(FILES ${cli_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
# Every package carries its own copyright and changelog.
install(FILES data/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/octavel-cli COMPONENT cli)

set(octavel_package_dir lib/cmake/Octavel)
install(EXPORT OctavelTargets NAMESPACE Octavel:: DESTINATION ${octavel_package_dir} COMPONENT cli)
# octavel-cli serves builds for any processor, and a newer 0.x may change octavel_add_listing().
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OctavelConfigVersion.cmake
    COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES
        cmake/OctavelConfig.cmake
        cmake/OctavelAddListing.cmake
        cmake/OctavelAddResources.cmake
        cmake/OctavelAssembly.cmake
        cmake/OctavelNames.cmake
        ${PROJECT_BINARY_DIR}/OctavelConfigVersion.cmake
    DESTINATION ${octavel_package_dir} COMPONENT cli)

if(OCTAVEL_BUILD_GUI)
    install(TARGETS octavel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
    configure_file(docs/octavel.1 ${PROJECT_BINARY_DIR}/octavel.1 @ONLY)
    octavel_gzip(${PROJECT_BINARY_DIR}/octavel.1 window_manual_page)
    list(APPEND compressed_files ${window_manual_page})
    install(FILES ${window_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT gui)
    install(FILES data/debian/copyright ${changelog}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/octavel COMPONENT gui)
    install(FILES data/${OCTAVEL_DESKTOP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gui)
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
add_custom_target(octavel_compressed_files ALL DEPENDS ${compressed_files})
