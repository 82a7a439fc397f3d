# Debian packages with CPack (cpack -G DEB in a build tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr; scripts/package-debian.sh builds all three):
#   quastron_<version>_armel.deb, _armhf.deb  from a pi-platform tree: the game, the self-test,
#                                             the systemd unit, the settings directory, the SDK
#   quastron_<version>_amd64.deb              from an emulated-platform tree: the launcher and
#                                             the SDK
# What goes in is chosen by install component: "console" (everything cmake/QuastronInstall.cmake
# installs, and the self-test), "launcher" (quastron-play, cmake/QuastronSdk.cmake), "sdk" and
# anything without a component of its own. A package holds the program its tree built, so the
# Pi program inside is swapped by building the package from another tree (a static ARMv6 one,
# say), with QUASTRON_DEB_ARCH naming the port the package is for.
include(GNUInstallDirs)

if(TARGET quastron-selftest)
  install(TARGETS quastron-selftest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT console)
endif()

# The Debian port: from the cross toolchain's triplet, else the build machine's own.
if(QUASTRON_CROSS_TRIPLET STREQUAL "arm-linux-gnueabi")
  set(quastron_deb_arch_default armel)
elseif(QUASTRON_CROSS_TRIPLET STREQUAL "arm-linux-gnueabihf")
  set(quastron_deb_arch_default armhf)
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE quastron_deb_arch_default
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(QUASTRON_DEB_ARCH "${quastron_deb_arch_default}" CACHE STRING "Debian architecture of the package")

# The Pi's programs from another tree: a static ARMv6 build whose game and self-test serve
# both ports (see scripts/package-debian.sh). Empty: this tree's own.
set(QUASTRON_DEB_PROGRAMS_TREE "" CACHE PATH "Build tree whose static game and self-test the Pi package carries")

set(quastron_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quastron)
set(quastron_pkg_dir ${CMAKE_BINARY_DIR}/packaging/deb)
file(MAKE_DIRECTORY ${quastron_pkg_dir})

# Debian's documentation of every package: the copyright file, and the changelog and manual
# pages compressed with gzip -9n (no name, no time stamp: the same bytes on every build).
function(quastron_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9nc ${source} > ${output} DEPENDS ${source} VERBATIM)
endfunction()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${quastron_pkg_dir}/changelog @ONLY)
quastron_gzip(${quastron_pkg_dir}/changelog ${quastron_pkg_dir}/changelog.gz)
set(quastron_pkg_outputs ${quastron_pkg_dir}/changelog.gz)
set(quastron_console_pages quastron.6 quastron-selftest.1)
set(quastron_launcher_pages quastron-play.1)
foreach(page ${quastron_console_pages} ${quastron_launcher_pages})
  quastron_gzip(${PROJECT_SOURCE_DIR}/packaging/man/${page} ${quastron_pkg_dir}/${page}.gz)
  list(APPEND quastron_pkg_outputs ${quastron_pkg_dir}/${page}.gz)
endforeach()
add_custom_target(quastron_package_docs ALL DEPENDS ${quastron_pkg_outputs})

# The lintian tags left, each with its reason.
set(quastron_static_overrides "")
if(QUASTRON_PLATFORM STREQUAL "pi" AND (QUASTRON_STATIC OR QUASTRON_DEB_PROGRAMS_TREE))
  string(CONCAT quastron_static_overrides
    "# One static ARMv6 program runs on every Pi under Raspberry Pi OS and Debian alike, whose C\n"
    "# libraries differ in calling convention; it needs nothing installed beside it.\n"
    "quastron: statically-linked-binary [usr/bin/quastron]\n"
    "quastron: statically-linked-binary [usr/bin/quastron-selftest]")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides.in ${quastron_pkg_dir}/lintian-overrides @ONLY)
foreach(component console launcher)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${quastron_pkg_dir}/changelog.gz
          DESTINATION ${quastron_doc_dir} COMPONENT ${component})
  install(FILES ${quastron_pkg_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME quastron COMPONENT ${component})
  foreach(page ${quastron_${component}_pages})
    string(REGEX REPLACE ".*\\." "" section ${page})
    install(FILES ${quastron_pkg_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  endforeach()
endforeach()

# ---- CPack
get_cmake_property(quastron_components COMPONENTS)
if(QUASTRON_PLATFORM STREQUAL "pi")
  list(REMOVE_ITEM quastron_components launcher)
  set(quastron_summary "vector arcade shooter for a Vectrex driven from a Raspberry Pi")
  # Not "games": the program sits in /usr/bin, where its unit and its users have always found it.
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(quastron_description
"Quastron draws a vector arcade shooter on the Vectrex console's own screen,
driving the console's 6522 VIA over the Raspberry Pi's GPIO pins through an
interface board on the cartridge port.
.
This package holds the game, started at boot by its systemd unit, the
self-test quastron-selftest for bringing up a console, the settings
directory and the SDK (headers, static libraries, pkg-config and CMake
files) for programs of one's own.")
else()
  list(REMOVE_ITEM quastron_components console)
  set(quastron_summary "emulated Vectrex console to run Quastron programs on a PC")
  set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)  # Debian's section of emulators
  set(quastron_description
"Quastron is a vector arcade shooter for the Vectrex console driven from a
Raspberry Pi. This package runs it, and programs built with its SDK, on an
emulated console instead: quastron-play shows the tube in a window or in
the terminal, or records it to pictures.
.
It also holds the SDK (headers, static libraries, pkg-config and CMake
files) for the emulated platform.")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quastron)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quastron developers <quastron@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${quastron_summary})
set(CPACK_PACKAGE_DESCRIPTION ${quastron_description})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Debian ships programs without their debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${quastron_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME quastron_${PROJECT_VERSION}_${QUASTRON_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_NAME quastron)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUASTRON_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION ${quastron_description})
# The package's files owned by root whatever the building user.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Dependencies: a program for this machine is asked (dpkg-shlibdeps); a cross-built one links
# the C and C++ runtimes of its port (libbcm2835 is linked in); a static one needs nothing.
set(QUASTRON_DEB_CROSS_DEPENDS "libc6 (>= 2.36), libgcc-s1 (>= 3.5), libstdc++6 (>= 12)"
    CACHE STRING "Depends of a cross-built, dynamically linked package")
if(QUASTRON_PLATFORM STREQUAL "pi" AND QUASTRON_DEB_PROGRAMS_TREE)
  foreach(program game/quastron selftest/quastron-selftest)
    if(NOT EXISTS ${QUASTRON_DEB_PROGRAMS_TREE}/${program})
      message(FATAL_ERROR "QUASTRON_DEB_PROGRAMS_TREE: no ${QUASTRON_DEB_PROGRAMS_TREE}/${program}")
    endif()
  endforeach()
endif()
if(QUASTRON_STATIC OR (QUASTRON_PLATFORM STREQUAL "pi" AND QUASTRON_DEB_PROGRAMS_TREE))
  set(quastron_depends "")
elseif(CMAKE_CROSSCOMPILING)
  set(quastron_depends "${QUASTRON_DEB_CROSS_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(quastron_depends "")
endif()
if(QUASTRON_PLATFORM STREQUAL "pi")
  # The maintainer scripts reach systemd through init-system-helpers, as Debian's own do.
  string(JOIN ", " quastron_depends ${quastron_depends} "init-system-helpers (>= 1.54)")
  foreach(script postinst prerm postrm)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/${script}.in ${quastron_pkg_dir}/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${quastron_pkg_dir}/postinst ${quastron_pkg_dir}/prerm ${quastron_pkg_dir}/postrm)
  # The SDK's programs link the Pi's own libbcm2835.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libbcm2835-dev")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${quastron_depends}")
# The console's settings are the console's own, never the package's: the staging tree loses
# any settings file an install rule put in the state directory (postinst puts the shipped one
# there where none exists, and only purge removes it). The same script swaps in the programs
# of QUASTRON_DEB_PROGRAMS_TREE.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/prune-staging.cmake.in ${quastron_pkg_dir}/prune-staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${quastron_pkg_dir}/prune-staging.cmake)
include(CPack)
