# Run by `cmake --install` (cmake/Install.cmake), once before the install's files (STEP "begin")
# and once after them (STEP "end"): keeps in RECORD what this build folder's installs put in place,
# for its `uninstall` target. That is every file, and every folder the install made (one that did
# not exist before it) on the way to FOLDERS, the install's destinations relative to the prefix.
# install_manifest.txt cannot serve: a cpack run in the same build folder rewrites it with its
# package's files. So cpack's own installs are left out of the record.
# Each line is "F <file>" or "D <folder>"; an install adds to what an earlier one recorded.

get_property(_role GLOBAL PROPERTY CMAKE_ROLE)
if(_role STREQUAL "CPACK")
  return()
endif()

if(STEP STREQUAL "begin")
  set(_ruvello_made_folders "")
  foreach(_folder IN LISTS FOLDERS)
    set(_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${_folder}")
    cmake_path(NORMAL_PATH _folder)
    while(_folder AND NOT IS_DIRECTORY "${_folder}")
      list(APPEND _ruvello_made_folders "${_folder}")
      cmake_path(GET _folder PARENT_PATH _folder)
    endwhile()
  endforeach()
  return()
endif()

set(_lines "")
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" _lines)
endif()
# The manifest names the files without DESTDIR: the record names those this install wrote.
foreach(_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  list(APPEND _lines "F $ENV{DESTDIR}${_file}")
endforeach()
foreach(_folder IN LISTS _ruvello_made_folders)
  list(APPEND _lines "D ${_folder}")
endforeach()
list(REMOVE_DUPLICATES _lines)
list(JOIN _lines "\n" _lines)
file(WRITE "${RECORD}" "${_lines}\n")
