# Installs the build into STAGING with DESTDIR and checks what landed there, at the paths
# the build was configured for (BINDIR, UNITDIR, STATEDIR).
file(REMOVE_RECURSE ${STAGING})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${out}")
endif()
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
