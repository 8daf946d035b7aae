# Run by `cmake --install` (cmake/Install.cmake): installs the menu entry with its Exec naming the
# program where this install puts it, so that the entry starts it from any prefix, also where that
# prefix's bin is not on the desktop's PATH. Set before: ENTRY (the source entry), ENTRY_DIR and
# BIN_DIR (relative to the prefix). The entry goes where file(INSTALL) puts files (DESTDIR honoured)
# and into the install's manifest. The prefix is absolute by now: the install's first step made a
# relative one so (cmake/InstallRecord.cmake).

set(_program "${CMAKE_INSTALL_PREFIX}/${BIN_DIR}/ruvello")
# The argument quoted as an entry's Exec wants it when it holds a reserved character, then
# escaped as the key's string value.
if(_program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  foreach(c "\\" "\"" "`" "$")
    string(REPLACE "${c}" "\\${c}" _program "${_program}")
  endforeach()
  set(_program "\"${_program}\"")
endif()
string(REPLACE "%" "%%" _program "${_program}")
string(REPLACE "\\" "\\\\" _program "${_program}")
string(REPLACE "\n" "\\n" _program "${_program}")
string(REPLACE "\t" "\\t" _program "${_program}")
string(REPLACE "\r" "\\r" _program "${_program}")

file(READ "${ENTRY}" _entry)
if(NOT _entry MATCHES "\nExec=[^\n]*")
  message(FATAL_ERROR "The menu entry ${ENTRY} has no Exec line to write the program's path into")
endif()
string(REPLACE "${CMAKE_MATCH_0}" "\nExec=${_program}" _entry "${_entry}")

get_filename_component(_name "${ENTRY}" NAME)
set(_target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ENTRY_DIR}/${_name}")
message(STATUS "Installing: ${_target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ENTRY_DIR}")
file(WRITE "${_target}" "${_entry}")
file(CHMOD "${_target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The manifest names files as file(INSTALL) does, without DESTDIR.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${ENTRY_DIR}/${_name}")
