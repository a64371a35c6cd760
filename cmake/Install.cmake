# The envelope program, its manual page and the example settings file
# (beside the documentation, to copy into a folder of letters), installed
# like any Linux program (the tools install themselves beside it). The
# installed program is stripped: its symbols and debugging sections stay
# in the build tree, for development.
include(GNUInstallDirs)
install(TARGETS quimbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The PDF module, where the installed program looks for it.
install(TARGETS quimbrel_pdf LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quimbrel)
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quimbrel\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES ${PROJECT_SOURCE_DIR}/quimbrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/examples/env.dat DESTINATION ${CMAKE_INSTALL_DOCDIR})
