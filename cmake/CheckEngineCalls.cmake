cmake_minimum_required(VERSION 3.25)
# Fails when a source outside the connection makes an engine call that can meet a lock on its own:
# every such call goes through ado::Connection, whose calls end the wait for a lock that they met.
# Comments and literals name no call; only code is looked at.
# Run as: cmake -DROOT=<source dir> -P CheckEngineCalls.cmake
set(ENGINE_CALLS_AT platform/ado/Connection.cpp)
# The calls that take a lock, or run a statement that does, and so may wait for one.
set(waiting_calls
    step exec get_table prepare prepare_v2 prepare_v3 prepare16 prepare16_v2 prepare16_v3
    blob_open blob_reopen backup_step wal_checkpoint wal_checkpoint_v2 table_column_metadata
    db_cacheflush serialize snapshot_open)
list(JOIN waiting_calls "|" names)
# A line of code that makes one of them (each line is given a blank at both ends first).
set(call "[^\n]*[^A-Za-z0-9_\n](sqlite3_(${names})|sqlite3changeset_apply|sqlite3changeset_apply_v2)[^A-Za-z0-9_\n][^\n]*")

set(globs "")
foreach(folder platform connector components app)
  foreach(ext h hh hpp hxx h++ inl ipp tpp c cc cpp cxx c++)
    list(APPEND globs ${ROOT}/${folder}/*.${ext})
  endforeach()
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${globs})
list(REMOVE_ITEM sources ${ENGINE_CALLS_AT})
list(SORT sources)

# Comments and literals, each from its first character: a "//" in a text or a quote in a comment
# is taken with what it is in. Texts and characters end at their line; raw texts may span lines.
set(raw_text "R\"\\(([^)]|\\)+[^)\"])*\\)+\"")
set(text "\"([^\"\\\\\n]|\\\\.)*\"")
set(character "'([^'\\\\\n]|\\\\.)*'")
set(line_comment "//[^\n]*")
set(block_comment "/\\*([^*]|\\*+[^*/])*\\*+/")
set(not_code "${raw_text}|${text}|${character}|${line_comment}|${block_comment}")
# A quote within a number, between the digits it groups.
set(separator "([0-9][0-9A-Za-z_.]*)'([0-9A-Fa-f])")

string(ASCII 1 semicolon)
set(violations "")
foreach(src ${sources})
  file(READ ${ROOT}/${src} content)
  if(NOT content MATCHES "sqlite3")
    continue()
  endif()
  # A digit separator (1'000) opens no character: it goes first, till none is left (a pass skips
  # the second of two in a row, 1'0'1). Only a number has one; u8, the one prefix of a character
  # that ends in a digit, is set apart from its quote first.
  string(REPLACE "u8'" "u8 '" content "${content}")
  while(content MATCHES "${separator}")
    string(REGEX REPLACE "${separator}" "\\1\\2" content "${content}")
  endwhile()
  string(REGEX REPLACE "${not_code}" " " code "${content}")
  # A ";" of the code would split the matches apart: it is marked, and given back when shown.
  string(REPLACE ";" "${semicolon}" code "${code}")
  string(REPLACE "\n" " \n " code " ${code} ")
  string(REGEX MATCHALL "${call}" found "${code}")
  if(found)
    string(REPLACE ";" "\n  ${src}:" found "${found}")
    string(REPLACE "${semicolon}" ";" found "${found}")
    string(APPEND violations "\n  ${src}:${found}")
  endif()
endforeach()
if(violations)
  message(FATAL_ERROR "Statements run past ado::Connection (${ENGINE_CALLS_AT}):${violations}")
endif()
