# quimbrel_expose(TARGET FOLDER [HEADERS name...]): TARGET and whatever
# links it see the headers of FOLDER as "FOLDER/name.h" (only the HEADERS
# named, when given), and nothing else of the tree. Each target gets a
# folder of its own in the build tree holding a link to what it exposes,
# so a target that includes a header of a folder it does not link fails to
# build: the one-way layering is the build's, not a convention.
function(quimbrel_expose target folder)
  cmake_parse_arguments(E "" "" "HEADERS" ${ARGN})
  get_filename_component(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
  set(root ${CMAKE_BINARY_DIR}/exposed/${target})
  if(E_HEADERS)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${E_HEADERS})
      file(CREATE_LINK ${source}/${folder}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
