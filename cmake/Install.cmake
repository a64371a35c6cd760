# The envelope program, its manual page and the example settings file
# (beside the documentation, to copy into a folder of letters), installed
# like any Linux program (the tools install themselves beside it). Nothing
# is stripped here: the build type decides what the programs carry, and a
# package strips them into its debugging symbols package.
include(GNUInstallDirs)
include(cmake/ManualPage.cmake)
install(TARGETS quimbrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The PDF module, where the installed program looks for it.
install(TARGETS quimbrel_pdf LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quimbrel)
quimbrel_manual_page(quimbrel)
install(FILES ${PROJECT_SOURCE_DIR}/examples/env.dat DESTINATION ${CMAKE_INSTALL_DOCDIR})
