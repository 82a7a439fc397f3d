# The install rules under prefix /usr, as a distribution package or a native build on the Pi's
# own Debian would use: the program in /usr/bin, the working directory under /var/lib and the
# unit where systemd reads it, /usr/lib/systemd/system (not the multiarch library directory).
set(work ${WORK})
file(REMOVE_RECURSE ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/packaging/install/fixture -B ${work}/build
                        -DCMAKE_INSTALL_PREFIX=/usr -DQUASTRON_SOURCE_DIR=${SOURCE_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the fixture failed (${rc}):\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${work}/build
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the fixture failed (${rc}):\n${out}")
endif()
set(BUILD_DIR ${work}/build)
set(STAGING ${work}/staging)
set(BINDIR /usr/bin)
set(UNITDIR /usr/lib/systemd/system)
set(STATEDIR /var/lib/quastron)
set(DATADIR /usr/share)
set(FITTED ${SOURCE_DIR}/packaging/settings/default)
include(${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
