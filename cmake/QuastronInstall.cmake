# Installing the program on a Raspberry Pi (or into a staging directory):
#   <prefix>/bin/quastron                        the game
#   <localstatedir>/lib/quastron/settings/       its working directory's settings folder, with
#                                                the shipped settings as `default` if it had none
#   <datadir>/quastron/settings/default          the shipped settings, as they came
#   <prefix>/lib/systemd/system/quastron.service starts the game at boot: such a box has no keyboard
# The unit goes to <prefix>/lib/systemd/system on every system: that is where systemd looks,
# never under a multiarch or lib64 library directory (which CMAKE_INSTALL_LIBDIR can be).
include(GNUInstallDirs)
set(QUASTRON_STATE_DIR "${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/quastron"
    CACHE PATH "Working directory of the installed game (holds settings/)")
if(TARGET quastron)
  install(TARGETS quastron RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY DESTINATION ${QUASTRON_STATE_DIR}/settings)
  # The shipped settings fit the svgalib screen onto the face. They become the game's settings
  # only where there are none yet: a console's own calibration (saved by the calibration
  # screen to the same file) is never overwritten. A pristine copy goes beside the data.
  install(FILES ${QUASTRON_FITTED_SETTINGS_DIR}/default DESTINATION ${CMAKE_INSTALL_DATADIR}/quastron/settings)
  install(CODE "
    if(EXISTS \"\$ENV{DESTDIR}${QUASTRON_STATE_DIR}/settings/default\")
      message(STATUS \"Kept: \$ENV{DESTDIR}${QUASTRON_STATE_DIR}/settings/default (this console's settings)\")
    else()
      file(INSTALL DESTINATION \"${QUASTRON_STATE_DIR}/settings\" TYPE FILE
           FILES \"${QUASTRON_FITTED_SETTINGS_DIR}/default\")
    endif()")
  set(QUASTRON_INSTALLED_BINARY "${CMAKE_INSTALL_FULL_BINDIR}/quastron")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/../packaging/quastron.service.in
                 ${CMAKE_BINARY_DIR}/packaging/quastron.service @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/quastron.service
          DESTINATION lib/systemd/system)
endif()
# The launcher and programs built with the SDK read the shipped settings from there where
# their working directory has none.
foreach(component launcher sdk)
  install(FILES ${QUASTRON_FITTED_SETTINGS_DIR}/default DESTINATION ${CMAKE_INSTALL_DATADIR}/quastron/settings
          COMPONENT ${component})
endforeach()
