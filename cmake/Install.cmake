# The envelope program and its manual page, installed like any Linux
# program (the virtual printer installs itself beside it).
include(GNUInstallDirs)
install(TARGETS quimbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/quimbrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
