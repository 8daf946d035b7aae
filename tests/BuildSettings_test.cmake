cmake_minimum_required(VERSION 3.25)
# The build settings header keeps each text whole, whatever it holds: a program built with it
# prints the texts back as they were given.
# Run as: cmake -DROOT=<source dir> -DCXX=<C++ compiler> -DWORK=<scratch folder> -P BuildSettings_test.cmake
include(${ROOT}/cmake/Ruvello.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(PROJECT_VERSION_MAJOR 4)
set(PROJECT_VERSION_MINOR 0)
set(PROJECT_VERSION_PATCH 0)
set(PROJECT_SOURCE_DIR "/home/anna/Ruvello \"nuovo\" \\ copia; 2")
set(RUVELLO_SETTINGS_KEY "k\"\\ey")
set(RUVELLO_ARCHIVE_URL "https://example.org/storico.zip?a=\"1\"")
set(RUVELLO_UPDATE_URL "https://example.org/update?v=\"4\"\\x")
set(RUVELLO_UPDATE_PUBKEY "-----BEGIN PUBLIC KEY-----\nMCow\\BQ==\n-----END PUBLIC KEY-----\n")
set(RUVELLO_SHARE_FROM_BIN "../dati \"ruvello\"\\x")
ruvello_build_settings(${ROOT}/app/BuildSettings.h.in ${WORK}/BuildSettings.h)

file(WRITE ${WORK}/print.cpp [=[
#include "BuildSettings.h"
#include <cstdio>
int main()
{
    std::printf("%s|%s|%s|%s|%s|%s", RUVELLO_PROJECT_FOLDER, RUVELLO_SETTINGS_KEY, RUVELLO_ARCHIVE_URL, RUVELLO_UPDATE_URL,
                RUVELLO_UPDATE_PUBKEY, RUVELLO_SHARE_FROM_BIN);
}
]=])
execute_process(COMMAND ${CXX} -std=c++20 -I${WORK} ${WORK}/print.cpp -o ${WORK}/print RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The build settings header does not compile:\n${err}")
endif()
execute_process(COMMAND ${WORK}/print RESULT_VARIABLE rc OUTPUT_VARIABLE out)
set(expected "${PROJECT_SOURCE_DIR}|${RUVELLO_SETTINGS_KEY}|${RUVELLO_ARCHIVE_URL}|${RUVELLO_UPDATE_URL}|${RUVELLO_UPDATE_PUBKEY}|${RUVELLO_SHARE_FROM_BIN}")
if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
  message(FATAL_ERROR "The build settings texts came back changed (exit ${rc}):\n${out}\ninstead of\n${expected}")
endif()
