# make uninstall (cmake -DMANIFEST=build/install_manifest.txt -P this file):
# removes every file the last install from the build put in place, as
# CMake's install manifest lists them, and the project's own folders
# (lib/quimbrel, share/doc/quimbrel) once they are empty. No other folder
# goes: one that was there before the install may well be empty.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing was installed from this build")
endif()
file(STRINGS "${MANIFEST}" installed)
set(ownFolders "")
foreach(path IN LISTS installed)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folderName "${folder}" NAME)
  if(folderName STREQUAL "quimbrel")
    list(APPEND ownFolders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES ownFolders)
foreach(folder IN LISTS ownFolders)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing: ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
