# Installs the build into STAGING with DESTDIR and checks what landed there, at the paths
# the build was configured for (BINDIR, UNITDIR, STATEDIR, DATADIR): the program, its unit,
# and the shipped settings FITTED as the game's settings/default; then installs again over a
# console's own settings and checks that they are left alone.

# The build installed into STAGING; its output in `out`. WHAT names the install if it fails.
macro(install_into_staging what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING}
                          ${CMAKE_COMMAND} --install ${BUILD_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endmacro()

file(REMOVE_RECURSE ${STAGING})
install_into_staging("install")
message(STATUS "${out}")

set(program ${STAGING}${BINDIR}/quastron)
set(unit ${STAGING}${UNITDIR}/quastron.service)
set(settings ${STAGING}${STATEDIR}/settings)
if(NOT EXISTS ${program})
  message(FATAL_ERROR "program not installed at ${program}")
endif()
if(NOT IS_DIRECTORY ${settings})
  message(FATAL_ERROR "settings directory not installed at ${settings}")
endif()
if(NOT EXISTS ${unit})
  message(FATAL_ERROR "unit not installed at ${unit}")
endif()
file(READ ${unit} text)
foreach(line "ExecStart=${BINDIR}/quastron" "WorkingDirectory=${STATEDIR}" "User=root"
             "WantedBy=multi-user.target")
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "unit lacks '${line}':\n${text}")
  endif()
endforeach()

# The shipped settings: the game's settings/default on a fresh install, and a pristine copy.
foreach(file ${settings}/default ${STAGING}${DATADIR}/quastron/settings/default)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FITTED} ${file} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${file} is not the shipped settings ${FITTED}")
  endif()
endforeach()

# A console calibrated since: its settings/default is no longer the shipped one. Installing
# again (an upgrade) leaves it as it is.
set(own "this console's calibration, saved by its calibration screen")
file(WRITE ${settings}/default "${own}")
install_into_staging("second install")
file(READ ${settings}/default after)
if(NOT after STREQUAL own)
  message(FATAL_ERROR "the install overwrote the console's own ${settings}/default:\n${out}")
endif()
string(FIND "${out}" "Kept: ${settings}/default" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the install did not say it kept the console's settings:\n${out}")
endif()
