# cmake --install: the rendering library with its header, a CMake package
# (find_package(zephwmf) gives zephwmf::zephrender) and a pkg-config file
# (zephwmf.pc), the command-line host and the libraries they load.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Installed libraries find each other beside themselves, the tool in ../lib.
# The same run path serves the build folder, where they all sit together:
# a build run path that install rewrites would be padded with an empty entry,
# which makes the loader search the current directory.
set_target_properties(zephrender zephcore zephplatform zephwmf zephvec PROPERTIES
                      INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(zephwmf_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR};$ORIGIN"
                      BUILD_WITH_INSTALL_RPATH ON)

# The host kernel and the platform go into the export set as what the
# library links; consumers link the library alone.
install(TARGETS zephrender zephcore zephplatform EXPORT zephwmfTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zephwmf zephvec LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS zephwmf_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ZEPH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zephwmf)
install(EXPORT zephwmfTargets NAMESPACE zephwmf:: DESTINATION ${ZEPH_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zephwmfConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/zephwmfConfig.cmake INSTALL_DESTINATION ${ZEPH_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zephwmfConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zephwmfConfig.cmake ${CMAKE_BINARY_DIR}/zephwmfConfigVersion.cmake
        DESTINATION ${ZEPH_CMAKE_DIR})

configure_file(${CMAKE_CURRENT_LIST_DIR}/zephwmf.pc.in ${CMAKE_BINARY_DIR}/zephwmf.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zephwmf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
