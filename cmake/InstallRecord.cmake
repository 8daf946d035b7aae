# Run by `cmake --install` (cmake/Install.cmake), once before the install's files (STEP "begin")
# and once after them (STEP "end"): keeps in the running user's record (cmake/InstallRecordFile.cmake)
# what this install put in place, for the build folder's `uninstall` target. That is every file,
# every folder the install made (one that did not exist before it) on the way to FOLDERS, the
# destinations relative to the prefix, and OWN_FOLDERS, the folders that are Ruvello's alone.
# The record grows file by file as the install goes, so a failed install leaves recorded what it
# put in place before it failed.
# install_manifest.txt cannot serve: a cpack run in the same build folder rewrites it with its
# package's files. So cpack's own installs are left out of the record.
# Set before: STEP, BUILD_DIR, and for "begin" FOLDERS and OWN_FOLDERS.

cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallRecordFile.cmake)

get_property(_role GLOBAL PROPERTY CMAKE_ROLE)
if(STEP STREQUAL "begin")
  if(CMAKE_INSTALL_PREFIX MATCHES "\n" OR "$ENV{DESTDIR}" MATCHES "\n")
    message(FATAL_ERROR "Nothing was installed: the prefix (or DESTDIR) holds a line break, which the "
                        "record of the install cannot hold. Install into a folder whose name has none.")
  endif()
  # A relative prefix names a folder of the one the install runs in: every rule, the menu entry's
  # Exec and the record take it whole. An empty prefix is the root folder.
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "")
    cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE)
    string(REGEX REPLACE "(.)/$" "\\1" CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
  endif()

  # Nothing is copied unless the record and CMake's own manifest (cpack's install writes it too) can
  # be written at the end: after another user's install (root's) from this build folder, the
  # manifest is that user's, and under umask 077 this user may not even read it. (`if(EXISTS)` is
  # false for a file this user may not read, so `test` asks the system whatever the file's mode.)
  ruvello_record_file(_record BUILD_DIR)
  set(_others "")
  set(_missing FALSE)
  foreach(_file "${_record}" "${BUILD_DIR}/install_manifest.txt")
    if(_role STREQUAL "CPACK" AND _file STREQUAL _record)
      continue()
    endif()
    execute_process(COMMAND test -e "${_file}" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      set(_missing TRUE)
      continue()
    endif()
    execute_process(COMMAND test -w "${_file}" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      list(APPEND _others "${_file}")
    endif()
  endforeach()
  if(_missing OR _others)
    execute_process(COMMAND test -w "${BUILD_DIR}" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH _source)
      message(FATAL_ERROR "Nothing was installed: this user cannot write the build folder ${BUILD_DIR}\n"
                          "The install keeps there its record of what it put in place. Run it as the user who owns "
                          "that folder, or build Ruvello in a folder of your own and install from there: "
                          "cmake -S ${_source} -B <your folder>, then cmake --build <your folder>.")
    endif()
  endif()
  foreach(_file IN LISTS _others)
    message(FATAL_ERROR "Nothing was installed: this user cannot write ${_file}\n"
                        "Another user's install (root's) from this build folder left it. Remove it (rm -f, with sudo "
                        "if the build folder is not yours), then install again: each user's uninstall "
                        "removes that user's install.")
  endforeach()
endif()
if(_role STREQUAL "CPACK")
  return()
endif()

# Brings the record up to this install's progress: the files CMAKE_INSTALL_MANIFEST_FILES names
# since the install began, and the folders it made or that are Ruvello's, once they exist. Those it
# made get the usual mode, whatever the umask, so that every user reaches what is installed.
function(_ruvello_record_progress variable access)
  if(NOT access MATCHES "MODIFIED|END")
    return()
  endif()
  get_property(_record GLOBAL PROPERTY RUVELLO_RECORD)
  get_property(_root GLOBAL PROPERTY RUVELLO_RECORD_ROOT)
  get_property(_start GLOBAL PROPERTY RUVELLO_RECORD_START)
  get_property(_made GLOBAL PROPERTY RUVELLO_RECORD_MADE)
  get_property(_own GLOBAL PROPERTY RUVELLO_RECORD_OWN)
  get_property(_above GLOBAL PROPERTY RUVELLO_RECORD_ABOVE)
  ruvello_record_read(_record)
  ruvello_record_block(_root)

  # The manifest joins its files with ";", which the prefix may hold too: each file is the prefix,
  # a "/", and a path of Ruvello's up to the next ";".
  set(_files "${CMAKE_INSTALL_MANIFEST_FILES}")
  string(SUBSTRING "${_files}" ${_start} -1 _files)
  set(_lead "${CMAKE_INSTALL_PREFIX}/")
  string(LENGTH "${_lead}" _lead_length)
  while(NOT _files STREQUAL "")
    string(SUBSTRING "${_files}" 0 ${_lead_length} _head)
    if(_files MATCHES "^;")
      string(SUBSTRING "${_files}" 1 -1 _files)
      continue()
    elseif(NOT _head STREQUAL _lead)
      message(FATAL_ERROR "The install put a file outside its prefix, which its record cannot hold:\n"
                          "  ${_files}\nEvery install destination must be relative to the prefix.")
    endif()
    string(SUBSTRING "${_files}" ${_lead_length} -1 _files)
    string(FIND "${_files}" ";" _end)
    string(SUBSTRING "${_files}" 0 ${_end} _file)
    list(APPEND _rec_files_${_rec_at} "${_file}")
    if(_end EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${_files}" ${_end} -1 _files)
  endwhile()

  foreach(_folder IN LISTS _made _own)
    if(IS_DIRECTORY "${_root}/${_folder}")
      list(APPEND _rec_folders_${_rec_at} "${_folder}")
      if(_folder IN_LIST _made)
        file(CHMOD "${_root}/${_folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
             WORLD_READ WORLD_EXECUTE)
      endif()
    endif()
  endforeach()
  set(_folder "${_root}")
  set(_level 0)
  while(_level LESS _above AND IS_DIRECTORY "${_folder}")
    file(CHMOD "${_folder}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    math(EXPR _level "${_level} + 1")
    ruvello_parent_folder(_folder)
  endwhile()
  if(_level GREATER _rec_above_${_rec_at})
    set(_rec_above_${_rec_at} ${_level})
  endif()
  ruvello_record_write(_record)
endfunction()

if(STEP STREQUAL "begin")
  # The folders missing now on the way to the destinations, and how many from the prefix up.
  # (An empty one is the root folder.)
  set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  if(NOT _root STREQUAL "")
    cmake_path(ABSOLUTE_PATH _root NORMALIZE)
  endif()
  set(_made "")
  foreach(_folder IN LISTS FOLDERS)
    while(NOT _folder STREQUAL "" AND NOT IS_DIRECTORY "${_root}/${_folder}")
      list(APPEND _made "${_folder}")
      ruvello_parent_folder(_folder)
    endwhile()
  endforeach()
  set(_above 0)
  set(_folder "${_root}")
  while(NOT _folder STREQUAL "" AND NOT IS_DIRECTORY "${_folder}")
    math(EXPR _above "${_above} + 1")
    ruvello_parent_folder(_folder)
  endwhile()
  string(LENGTH "${CMAKE_INSTALL_MANIFEST_FILES}" _start)
  set_property(GLOBAL PROPERTY RUVELLO_RECORD "${_record}")
  set_property(GLOBAL PROPERTY RUVELLO_RECORD_ROOT "${_root}")
  set_property(GLOBAL PROPERTY RUVELLO_RECORD_START ${_start})
  set_property(GLOBAL PROPERTY RUVELLO_RECORD_MADE "${_made}")
  set_property(GLOBAL PROPERTY RUVELLO_RECORD_OWN "${OWN_FOLDERS}")
  set_property(GLOBAL PROPERTY RUVELLO_RECORD_ABOVE ${_above})
  variable_watch(CMAKE_INSTALL_MANIFEST_FILES _ruvello_record_progress)
else()
  _ruvello_record_progress(CMAKE_INSTALL_MANIFEST_FILES END)
endif()
