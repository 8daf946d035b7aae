# The `uninstall` target: removes what this build folder's `cmake --install` put in place, as
# cmake/InstallRecord.cmake kept it in RECORD: its files, then the folders the install made that
# are empty now. A folder that holds anything else stays, and nothing outside the record is
# touched: the user's database, logs and downloads, a package's files. What cannot be removed
# (an install by another user, root's) stays in the record, for its owner's uninstall.
# Run as: cmake -DRECORD=<record> -P Uninstall.cmake

if(NOT EXISTS "${RECORD}")
  message(STATUS "Nothing to remove: this build folder has installed nothing since its last uninstall")
  return()
endif()
file(STRINGS "${RECORD}" _lines)
set(_files "")
set(_folders "")
foreach(_line IN LISTS _lines)
  string(SUBSTRING "${_line}" 2 -1 _path)
  if(_line MATCHES "^F ")
    list(APPEND _files "${_path}")
  elseif(_line MATCHES "^D ")
    list(APPEND _folders "${_path}")
  endif()
endforeach()

set(_kept "")
foreach(_file IN LISTS _files)
  if(EXISTS "${_file}" OR IS_SYMLINK "${_file}")
    message(STATUS "Removing: ${_file}")
    execute_process(COMMAND rm -f -- "${_file}" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      list(APPEND _kept "F ${_file}")
    endif()
  endif()
endforeach()

# The deepest first, so that a folder emptied by its subfolder's removal goes too. rmdir removes
# a folder only when it is empty.
list(SORT _folders ORDER DESCENDING)
foreach(_folder IN LISTS _folders)
  if(IS_DIRECTORY "${_folder}")
    execute_process(COMMAND rmdir -- "${_folder}" RESULT_VARIABLE _rc ERROR_QUIET)
    if(_rc EQUAL 0)
      message(STATUS "Removing: ${_folder}")
    else()
      foreach(_left IN LISTS _kept)
        string(FIND "${_left}" "F ${_folder}/" _at)
        if(_at EQUAL 0)
          list(APPEND _kept "D ${_folder}")
          break()
        endif()
      endforeach()
    endif()
  endif()
endforeach()

if(_kept)
  list(JOIN _kept "\n" _text)
  file(WRITE "${RECORD}" "${_text}\n")
  list(FILTER _kept INCLUDE REGEX "^F ")
  list(TRANSFORM _kept REPLACE "^F " "  ")
  list(JOIN _kept "\n" _text)
  message(FATAL_ERROR "These files could not be removed; the user who installed them can (for an install as root: sudo cmake --build <build folder> --target uninstall):\n${_text}")
endif()
file(REMOVE "${RECORD}")
