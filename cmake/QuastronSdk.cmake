# The SDK: what a program of its own needs to draw on the console.
#
#   Quastron::vectrex  the interface library (vectrexInterface.h) and the bus link (viabus/viabus.h)
#   Quastron::svgalib  the svgalib layer (vga.h, vgagl.h, vgakeyboard.h, vgamouse.h) on top of it
#
# On the emulated platform both carry the emulated console and the launcher (quastronhost):
# a program linked with them starts in the launcher, which runs its main on the emulated
# console and shows it (window, terminal, recorder); `quastron-play --run` starts it with the
# launcher's options. On the pi platform they carry the system's libbcm2835 instead.
#
# The same targets exist in three places: here in the build (the examples link them), in the
# build tree for other projects (QuastronConfig.cmake and sdk/pkgconfig/*.pc in the build
# directory) and in an install (component "sdk": headers, static libraries, pkg-config files
# quastron-svgalib.pc and quastron-vectrex.pc, and the CMake package).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(quastron_sdk_svgalib_libs joykeys vecsvga intensitypalette)
if(QUASTRON_PLATFORM STREQUAL "emulated")
  set(quastron_sdk_vectrex_libs quastronhost vectrexInterface viabus quastronplay emuconsole)
else()
  set(quastron_sdk_vectrex_libs vectrexInterface viabus)
endif()
foreach(lib IN LISTS quastron_sdk_svgalib_libs quastron_sdk_vectrex_libs)
  if(NOT TARGET ${lib})
    message(STATUS "SDK: ${lib} is not built, no SDK")
    return()
  endif()
endforeach()

set(quastron_sdk_headers
  ${PROJECT_SOURCE_DIR}/svgalib/include/vga.h
  ${PROJECT_SOURCE_DIR}/svgalib/include/vgagl.h
  ${PROJECT_SOURCE_DIR}/svgalib/include/vgakeyboard.h
  ${PROJECT_SOURCE_DIR}/svgalib/include/vgamouse.h
  ${PROJECT_SOURCE_DIR}/svgalib/include/vecsvga.h
  ${PROJECT_SOURCE_DIR}/vectrex/vectrexInterface.h)
set(quastron_sdk_bus_header ${PROJECT_SOURCE_DIR}/viabus/viabus.h)

# What a program links beside the libraries, as linker flags and as CMake items.
set(quastron_sdk_link_flags "")
set(quastron_sdk_cmake_options "")
set(quastron_sdk_pc_requires "")
set(quastron_sdk_cmake_deps "find_dependency(Threads)")
set(quastron_sdk_cmake_syslibs "Threads::Threads;stdc++;m")
if(QUASTRON_PLATFORM STREQUAL "emulated")
  list(JOIN QUASTRON_HOSTED_WRAPS ",--wrap=" wraps)
  set(quastron_sdk_link_flags "-Wl,--wrap=${wraps}")
  set(quastron_sdk_cmake_options "LINKER:--wrap=${wraps}")
  # The system libraries the launcher and the console link (the window's SDL2, X11 and ALSA,
  # the snapshots' zlib): as pkg-config modules and as CMake packages with their targets.
  set(known_system_libs "SDL2::SDL2|sdl2|SDL2" "X11::X11|x11|X11" "ALSA::ALSA|alsa|ALSA" "ZLIB::ZLIB|zlib|ZLIB")
  set(used_libs "")
  foreach(lib IN LISTS quastron_sdk_vectrex_libs)
    get_target_property(libs ${lib} LINK_LIBRARIES)
    if(libs)
      list(APPEND used_libs ${libs})
    endif()
  endforeach()
  # The recorder's video libraries, found through pkg-config: the CMake package finds them the
  # same way.
  if("PkgConfig::QUASTRON_AV" IN_LIST used_libs)
    list(APPEND quastron_sdk_pc_requires libavformat libavcodec libswscale libavutil)
    string(APPEND quastron_sdk_cmake_deps "\nfind_dependency(PkgConfig)\nif(NOT TARGET PkgConfig::QUASTRON_AV)\n"
           "  pkg_check_modules(QUASTRON_AV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)\nendif()")
    list(APPEND quastron_sdk_cmake_syslibs PkgConfig::QUASTRON_AV)
  endif()
  foreach(entry IN LISTS known_system_libs)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 module)
    list(GET entry 2 package)
    if(target IN_LIST used_libs)
      list(APPEND quastron_sdk_pc_requires ${module})
      string(APPEND quastron_sdk_cmake_deps "\nfind_dependency(${package})")
      list(APPEND quastron_sdk_cmake_syslibs ${target})
    endif()
  endforeach()
  list(JOIN quastron_sdk_pc_requires ", " quastron_sdk_pc_requires)
else()
  string(APPEND quastron_sdk_link_flags " ${BCM2835_LIBRARY}")
  list(APPEND quastron_sdk_cmake_syslibs ${BCM2835_LIBRARY})
endif()
# Libraries built with the sanitizers need them in the program too.
if(QUASTRON_SANITIZE)
  string(APPEND quastron_sdk_link_flags " -fsanitize=address,undefined")
  list(APPEND quastron_sdk_cmake_options "-fsanitize=address,undefined")
endif()
string(STRIP "${quastron_sdk_link_flags} -lstdc++ -lm -pthread" quastron_sdk_link_flags)

# ---- in this build -------------------------------------------------------------------------
add_library(quastron_sdk_vectrex INTERFACE)
target_link_libraries(quastron_sdk_vectrex INTERFACE ${quastron_sdk_vectrex_libs})
if(QUASTRON_PLATFORM STREQUAL "emulated")
  target_link_options(quastron_sdk_vectrex INTERFACE ${quastron_sdk_cmake_options})
endif()
add_library(quastron_sdk_svgalib INTERFACE)
target_link_libraries(quastron_sdk_svgalib INTERFACE ${quastron_sdk_svgalib_libs} quastron_sdk_vectrex)
add_library(Quastron::vectrex ALIAS quastron_sdk_vectrex)
add_library(Quastron::svgalib ALIAS quastron_sdk_svgalib)

# ---- files for other projects: build tree and install ------------------------------------
# quastron_sdk_files(<where> <pc dir> <cmake dir> <include dir> <pc prefix> <cmake prefix> <lib dir>)
# writes quastron-vectrex.pc and quastron-svgalib.pc into <pc dir>, QuastronConfig.cmake and
# its version file into <cmake dir>. <lib dir> is relative to the prefix for an install,
# empty for the build tree (there each library has its own path).
function(quastron_sdk_files where out cmake_out pc_include pc_prefix cmake_prefix libdir)
  # An install (a Debian package for the Pi among them) links the libbcm2835 of the system it
  # lands on, not the copy this build found (a cross build's lies in its sysroot).
  if(where STREQUAL "install" AND BCM2835_LIBRARY)
    string(REPLACE "${BCM2835_LIBRARY}" "-lbcm2835" quastron_sdk_link_flags "${quastron_sdk_link_flags}")
    list(FIND quastron_sdk_cmake_syslibs "${BCM2835_LIBRARY}" at)
    if(at GREATER_EQUAL 0)
      list(REMOVE_AT quastron_sdk_cmake_syslibs ${at})
      list(INSERT quastron_sdk_cmake_syslibs ${at} bcm2835)
    endif()
  endif()
  set(pc_libs_vectrex "")
  set(pc_libs_svgalib "")
  set(cmake_imported "")
  foreach(set_name svgalib vectrex)
    foreach(lib IN LISTS quastron_sdk_${set_name}_libs)
      if(where STREQUAL "build")
        set(path "$<TARGET_FILE:${lib}>")
        set(cmake_path "${path}")
      else()
        set(path "\${libdir}/quastron/$<TARGET_FILE_NAME:${lib}>")
        set(cmake_path "\${_quastron_prefix}/${libdir}/quastron/$<TARGET_FILE_NAME:${lib}>")
      endif()
      string(APPEND pc_libs_${set_name} " ${path}")
      string(APPEND cmake_imported
        "  add_library(Quastron::lib_${lib} STATIC IMPORTED)\n"
        "  set_target_properties(Quastron::lib_${lib} PROPERTIES IMPORTED_LOCATION \"${cmake_path}\")\n")
    endforeach()
  endforeach()
  list(TRANSFORM quastron_sdk_svgalib_libs PREPEND "Quastron::lib_" OUTPUT_VARIABLE svgalib_items)
  list(TRANSFORM quastron_sdk_vectrex_libs PREPEND "Quastron::lib_" OUTPUT_VARIABLE vectrex_items)
  if(where STREQUAL "build")
    set(pc_head "prefix=${pc_prefix}\nincludedir=${pc_include}\n")
    set(cmake_head "set(_quastron_include \"${pc_include}\")\n")
  else()
    set(pc_head "prefix=${pc_prefix}\nlibdir=\${prefix}/${libdir}\nincludedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/quastron\n")
    string(CONCAT cmake_head
      "get_filename_component(_quastron_prefix \"\${CMAKE_CURRENT_LIST_DIR}/${cmake_prefix}\" ABSOLUTE)\n"
      "set(_quastron_include \"\${_quastron_prefix}/${CMAKE_INSTALL_INCLUDEDIR}/quastron\")\n")
  endif()
  set(about "the ${QUASTRON_PLATFORM} platform")
  file(GENERATE OUTPUT ${out}/quastron-vectrex.pc CONTENT
"${pc_head}
Name: quastron-vectrex
Description: Vectrex interface library (display engine, console services) and VIA bus link, for ${about}
Version: ${PROJECT_VERSION}
Requires: ${quastron_sdk_pc_requires}
Cflags: -I\${includedir}
Libs:${pc_libs_vectrex} ${quastron_sdk_link_flags}
")
  file(GENERATE OUTPUT ${out}/quastron-svgalib.pc CONTENT
"${pc_head}
Name: quastron-svgalib
Description: svgalib video, vgagl, keyboard and mouse calls on the Vectrex, for ${about}
Version: ${PROJECT_VERSION}
Requires: quastron-vectrex
Cflags: -I\${includedir}
Libs:${pc_libs_svgalib}
")
  file(GENERATE OUTPUT ${cmake_out}/QuastronConfig.cmake CONTENT
"# Quastron SDK for ${about}: Quastron::vectrex (the interface library and the bus link) and
# Quastron::svgalib (the svgalib layer on it).
include(CMakeFindDependencyMacro)
${quastron_sdk_cmake_deps}
${cmake_head}set(Quastron_PLATFORM ${QUASTRON_PLATFORM})
if(NOT TARGET Quastron::vectrex)
${cmake_imported}  add_library(Quastron::vectrex INTERFACE IMPORTED)
  set_target_properties(Quastron::vectrex PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"\${_quastron_include}\"
    INTERFACE_LINK_LIBRARIES \"${vectrex_items};${quastron_sdk_cmake_syslibs}\"
    INTERFACE_LINK_OPTIONS \"${quastron_sdk_cmake_options}\")
  add_library(Quastron::svgalib INTERFACE IMPORTED)
  set_target_properties(Quastron::svgalib PROPERTIES
    INTERFACE_LINK_LIBRARIES \"${svgalib_items};Quastron::vectrex\")
endif()
")
  write_basic_package_version_file(${cmake_out}/QuastronConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
endfunction()

# Build tree: the headers gathered under sdk/include/quastron, the libraries where they are built.
set(quastron_sdk_build_include ${CMAKE_BINARY_DIR}/sdk/include/quastron)
foreach(h IN LISTS quastron_sdk_headers)
  get_filename_component(name ${h} NAME)
  configure_file(${h} ${quastron_sdk_build_include}/${name} COPYONLY)
endforeach()
configure_file(${quastron_sdk_bus_header} ${quastron_sdk_build_include}/viabus/viabus.h COPYONLY)
quastron_sdk_files(build ${CMAKE_BINARY_DIR}/sdk/pkgconfig ${CMAKE_BINARY_DIR} ${quastron_sdk_build_include}
                   ${CMAKE_BINARY_DIR} "" "")

# Install: component "sdk".
set(quastron_sdk_pcdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(quastron_sdk_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/Quastron)
file(RELATIVE_PATH pc_to_prefix /root/${quastron_sdk_pcdir} /root)
file(RELATIVE_PATH cmake_to_prefix /root/${quastron_sdk_cmakedir} /root)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
string(REGEX REPLACE "/$" "" cmake_to_prefix "${cmake_to_prefix}")
quastron_sdk_files(install ${CMAKE_BINARY_DIR}/sdk/install ${CMAKE_BINARY_DIR}/sdk/install "" "\${pcfiledir}/${pc_to_prefix}"
                   "${cmake_to_prefix}" ${CMAKE_INSTALL_LIBDIR})
install(FILES ${quastron_sdk_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quastron COMPONENT sdk)
install(FILES ${quastron_sdk_bus_header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quastron/viabus COMPONENT sdk)
install(TARGETS ${quastron_sdk_svgalib_libs} ${quastron_sdk_vectrex_libs}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/quastron COMPONENT sdk)
install(FILES ${CMAKE_BINARY_DIR}/sdk/install/quastron-vectrex.pc ${CMAKE_BINARY_DIR}/sdk/install/quastron-svgalib.pc
        DESTINATION ${quastron_sdk_pcdir} COMPONENT sdk)
install(FILES ${CMAKE_BINARY_DIR}/sdk/install/QuastronConfig.cmake ${CMAKE_BINARY_DIR}/sdk/install/QuastronConfigVersion.cmake
        DESTINATION ${quastron_sdk_cmakedir} COMPONENT sdk)
# The launcher that runs such programs (quastron-play --run), on the emulated platform.
if(TARGET quastron-play)
  install(TARGETS quastron-play RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT launcher)
endif()
