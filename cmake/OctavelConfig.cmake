# find_package(Octavel) gives the imported executable Octavel::octavel-cli and octavel_add_listing().
if(CMAKE_VERSION VERSION_LESS 3.20)
    set(Octavel_FOUND FALSE)
    set(Octavel_NOT_FOUND_MESSAGE "Octavel's CMake package needs CMake 3.20 or later.")
    return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/OctavelTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/OctavelAddListing.cmake")
