# The envelope program and its manual page, installed like any Linux
# program (the virtual printer installs itself beside it). The installed
# program is stripped: its symbols and debugging sections stay in the build
# tree, for development.
include(GNUInstallDirs)
install(TARGETS quimbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quimbrel\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${PROJECT_SOURCE_DIR}/quimbrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
