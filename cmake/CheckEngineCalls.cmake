cmake_minimum_required(VERSION 3.25)
# Fails when a source outside the connection steps, runs or prepares a statement on its own: every
# such call goes through ado::Connection, whose calls end the wait for a lock that they met.
# Run as: cmake -DROOT=<source dir> -P CheckEngineCalls.cmake
set(ENGINE_CALLS_AT platform/ado/Connection.cpp)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/connector/*.h
     ${ROOT}/connector/*.cpp ${ROOT}/components/*.h ${ROOT}/components/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
list(REMOVE_ITEM sources ${ENGINE_CALLS_AT})
set(violations "")
foreach(src ${sources})
  file(STRINGS ${ROOT}/${src} calls REGEX "sqlite3_(step|exec|prepare)")
  foreach(line ${calls})
    if(NOT line MATCHES "sqlite3_(step|exec|prepare)") # the part of a line after a ";"
      continue()
    endif()
    string(STRIP "${line}" line)
    list(APPEND violations "  ${src}: ${line}")
  endforeach()
endforeach()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Statements run past ado::Connection (${ENGINE_CALLS_AT}):\n${text}")
endif()
