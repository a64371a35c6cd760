# quimbrel_tool(NAME LIBRARY): the command NAME from main.cpp of the current
# folder, linked with LIBRARY and the tools' command-line reader and built
# beside the program, installed with its manual page from NAME.1.in of the
# same folder.
include(GNUInstallDirs)
include(cmake/ManualPage.cmake)
function(quimbrel_tool name library)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${library} quimbrel_command_line)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  quimbrel_manual_page(${name})
endfunction()
