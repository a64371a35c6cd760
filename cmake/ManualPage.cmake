# quimbrel_manual_page(NAME): the manual page NAME.1 made from NAME.1.in
# of the current folder, with the project's version and the place of the
# example settings. Made twice: in the build tree for the configured prefix
# (build/NAME.1, to read before installing), and at install time for the
# prefix of that install, which `cmake --install --prefix` may change.
include(GNUInstallDirs)
function(quimbrel_manual_page name)
  set(template ${CMAKE_CURRENT_SOURCE_DIR}/${name}.1.in)
  set(QUIMBREL_VERSION ${PROJECT_VERSION})
  set(QUIMBREL_EXAMPLE_SETTINGS ${CMAKE_INSTALL_FULL_DOCDIR}/env.dat)
  configure_file(${template} ${PROJECT_BINARY_DIR}/${name}.1 @ONLY)

  if(IS_ABSOLUTE "${CMAKE_INSTALL_DOCDIR}")
    set(docdir "${CMAKE_INSTALL_DOCDIR}")
  else()
    set(docdir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}")
  endif()
  # Beside the build's own page rather than in a folder of its own, so that
  # an install as root leaves no folder the next install cannot write.
  set(installed ${PROJECT_BINARY_DIR}/${name}.1.installed)
  install(CODE "set(QUIMBREL_VERSION \"${PROJECT_VERSION}\")
    set(QUIMBREL_EXAMPLE_SETTINGS \"${docdir}/env.dat\")
    configure_file(\"${template}\" \"${installed}\" @ONLY)")
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 RENAME ${name}.1)
endfunction()
