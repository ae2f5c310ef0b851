# Install rules of the suite: the programs and tools, their data, manual pages and shell
# completion, the sounding library for other programs (headers, archive, CMake package and
# pkg-config file), and the Debian package that CPack builds from them. Nothing a test needs
# is installed.
include(CMakePackageConfigHelpers)

# The programs and tools that exist in this build (the optional ones may be missing).
set(SND_INSTALLED_PROGRAMS)
foreach(program novareel pulsview tracepen sndsynth snddump sndexport pcl2png sndscale sndday
                sndserve)
  if(TARGET ${program})
    list(APPEND SND_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()
install(TARGETS ${SND_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The viewer's help file, found from the program's own location when UTILDIR is unset.
install(FILES ${PROJECT_SOURCE_DIR}/novareel/app/NOVAREEL.HLP DESTINATION ${SND_INSTALL_DATADIR})

# bash completion: one script, installed under each command's name for on-demand loading.
set(SND_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
foreach(program ${SND_INSTALLED_PROGRAMS})
  install(FILES ${PROJECT_SOURCE_DIR}/completion/ionosonde-suite.bash
          DESTINATION ${SND_BASH_COMPLETION_DIR} RENAME ${program})
endforeach()

# The sounding library: headers, archive, imported target IonosondeSuite::sounding.
set(SND_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/IonosondeSuite)
install(TARGETS sounding EXPORT IonosondeSuiteTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${SND_INSTALL_INCLUDEDIR})
install(EXPORT IonosondeSuiteTargets NAMESPACE IonosondeSuite:: DESTINATION ${SND_CMAKE_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/IonosondeSuiteConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/IonosondeSuiteConfig.cmake
                              INSTALL_DESTINATION ${SND_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/IonosondeSuiteConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/IonosondeSuiteConfig.cmake
              ${PROJECT_BINARY_DIR}/IonosondeSuiteConfigVersion.cmake
        DESTINATION ${SND_CMAKE_PACKAGE_DIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/sounding.pc.in ${PROJECT_BINARY_DIR}/sounding.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sounding.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package (cpack -G DEB in the build folder, or scripts/package).
set(CPACK_PACKAGE_NAME ionosonde-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ionosonde suite developers")
set(CPACK_PACKAGE_CONTACT "Ionosonde suite developers <ionosonde-suite@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "viewers and tools for the sounding files of an HF ionosonde")
set(CPACK_PACKAGE_DESCRIPTION
    "novareel draws soundings as ionograms and Spotgrid maps, pulsview browses their headers, pulse sets and echoes, tracepen plots raw samples; tools write model soundings, dump, export and scale them.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The bitmap fonts the displays draw with are data, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, xfonts-75dpi, xfonts-100dpi")
# The Python module wants numpy; pandas and xarray only for its conversions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, python3, python3-numpy")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pandas, python3-xarray")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
include(CPack)
