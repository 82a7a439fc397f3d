# Installs the build into STAGING with DESTDIR and checks what landed there.
file(REMOVE_RECURSE ${STAGING})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed (${rc}):\n${out}")
endif()
message(STATUS "${out}")

set(program ${STAGING}/usr/bin/quastron)
set(unit ${STAGING}/usr/lib/systemd/system/quastron.service)
set(settings ${STAGING}/var/lib/quastron/settings)
if(NOT EXISTS ${program})
  message(FATAL_ERROR "program not installed at ${program}")
endif()
if(NOT IS_DIRECTORY ${settings})
  message(FATAL_ERROR "settings directory not installed at ${settings}")
endif()
file(READ ${unit} text)
foreach(line "ExecStart=/usr/bin/quastron" "WorkingDirectory=/var/lib/quastron" "User=root"
             "WantedBy=multi-user.target")
  string(FIND "${text}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "unit lacks '${line}':\n${text}")
  endif()
endforeach()
