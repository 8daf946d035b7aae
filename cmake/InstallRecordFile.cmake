# The record of what a build folder's `cmake --install` put in place, shared by the install
# (cmake/InstallRecord.cmake) and the `uninstall` target (cmake/Uninstall.cmake).
#
# One record per owner, install_record-<uid>.txt in the build folder: root's install and a user's
# from the same build folder each remove their own. A prefix may hold any character but a line
# break (";", "[", quotes, "$"...), which CMake lists would cut or regroup, so a prefix is never put
# in a list: the record keeps it once per block, on a line of its own, and Ruvello's own paths
# (which hold none of those characters) relative to it:
#   P <prefix, DESTDIR included>
#   A <how many folders the install made from the prefix up: 1 the prefix, 2 its parent too...>
#   F <file>
#   D <folder: made by the install, or Ruvello's own>
# In memory a record is _rec_count blocks, block i held in _rec_prefix_<i> (a plain string),
# _rec_above_<i>, and the lists _rec_files_<i> and _rec_folders_<i>.
# The macros take the names of variables, never their values, so that no value is read as code.

# The running user's record in the build folder named by `build_var`.
macro(ruvello_record_file out_var build_var)
  execute_process(COMMAND id -u OUTPUT_VARIABLE _rec_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out_var} "${${build_var}}/install_record-${_rec_uid}.txt")
endmacro()

# The block of prefix `prefix_var` in _rec_at, a new empty one if the record has none.
macro(ruvello_record_block prefix_var)
  set(_rec_at 0)
  while(_rec_at LESS _rec_count AND NOT _rec_prefix_${_rec_at} STREQUAL ${prefix_var})
    math(EXPR _rec_at "${_rec_at} + 1")
  endwhile()
  if(_rec_at EQUAL _rec_count)
    math(EXPR _rec_count "${_rec_count} + 1")
    set(_rec_prefix_${_rec_at} "${${prefix_var}}")
    set(_rec_above_${_rec_at} 0)
    set(_rec_files_${_rec_at} "")
    set(_rec_folders_${_rec_at} "")
  endif()
endmacro()

# Reads the record at `record_var` line by line, as plain text (an empty record when missing).
macro(ruvello_record_read record_var)
  set(_rec_count 0)
  set(_rec_text "")
  if(EXISTS "${${record_var}}")
    file(READ "${${record_var}}" _rec_text)
  endif()
  while(NOT _rec_text STREQUAL "")
    string(FIND "${_rec_text}" "\n" _rec_end)
    if(_rec_end EQUAL -1)
      string(LENGTH "${_rec_text}" _rec_end)
    endif()
    string(SUBSTRING "${_rec_text}" 0 ${_rec_end} _rec_line)
    math(EXPR _rec_end "${_rec_end} + 1")
    string(SUBSTRING "${_rec_text}" ${_rec_end} -1 _rec_text)
    string(SUBSTRING "${_rec_line}" 0 2 _rec_tag)
    string(SUBSTRING "${_rec_line}" 2 -1 _rec_value)
    if(_rec_tag STREQUAL "P ")
      ruvello_record_block(_rec_value)
      set(_rec_block ${_rec_at})
    elseif(DEFINED _rec_block AND _rec_tag STREQUAL "A ")
      if(_rec_value GREATER _rec_above_${_rec_block})
        set(_rec_above_${_rec_block} ${_rec_value})
      endif()
    elseif(DEFINED _rec_block AND _rec_tag STREQUAL "F ")
      list(APPEND _rec_files_${_rec_block} "${_rec_value}")
    elseif(DEFINED _rec_block AND _rec_tag STREQUAL "D ")
      list(APPEND _rec_folders_${_rec_block} "${_rec_value}")
    endif()
  endwhile()
  unset(_rec_block)
endmacro()

# Writes the record to `record_var`, leaving out empty blocks; removes it when nothing is left.
macro(ruvello_record_write record_var)
  set(_rec_text "")
  set(_rec_at 0)
  while(_rec_at LESS _rec_count)
    list(REMOVE_DUPLICATES _rec_files_${_rec_at})
    list(REMOVE_DUPLICATES _rec_folders_${_rec_at})
    if(NOT _rec_files_${_rec_at} STREQUAL "" OR NOT _rec_folders_${_rec_at} STREQUAL "" OR _rec_above_${_rec_at} GREATER 0)
      string(APPEND _rec_text "P ${_rec_prefix_${_rec_at}}\n")
      if(_rec_above_${_rec_at} GREATER 0)
        string(APPEND _rec_text "A ${_rec_above_${_rec_at}}\n")
      endif()
      foreach(_rec_value IN LISTS _rec_files_${_rec_at})
        string(APPEND _rec_text "F ${_rec_value}\n")
      endforeach()
      foreach(_rec_value IN LISTS _rec_folders_${_rec_at})
        string(APPEND _rec_text "D ${_rec_value}\n")
      endforeach()
    endif()
    math(EXPR _rec_at "${_rec_at} + 1")
  endwhile()
  if(_rec_text STREQUAL "")
    file(REMOVE "${${record_var}}")
  else()
    file(WRITE "${${record_var}}" "${_rec_text}")
  endif()
endmacro()

# The folder above the one in `path_var`, in place ("/" stays "/").
macro(ruvello_parent_folder path_var)
  string(FIND "${${path_var}}" "/" _rec_slash REVERSE)
  if(_rec_slash GREATER 0)
    string(SUBSTRING "${${path_var}}" 0 ${_rec_slash} ${path_var})
  elseif(_rec_slash EQUAL 0)
    set(${path_var} "/")
  else()
    set(${path_var} "")
  endif()
endmacro()
