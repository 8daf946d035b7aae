# Helpers shared by the folder CMakeLists.

# Sources of one folder (one class per file): every .cpp and .h directly in it.
function(ruvello_folder_sources out dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_src} PARENT_SCOPE)
endfunction()

# One gtest executable per test folder; every .cpp of the folder belongs to it.
# ruvello_add_test_folder(<name> [GUI] LIBS <targets...>): GUI tests run under a QApplication.
function(ruvello_add_test_folder name)
  cmake_parse_arguments(T "GUI" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${_src})
  if(T_GUI)
    set(_main test_main_gui)
  else()
    set(_main test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support ${_main} GTest::gtest)
  add_dependencies(${name} shipped_db)
  add_test(NAME ${name} COMMAND ${name})
  # RUVELLO_DATA_HOME: the user's data folder of start-up, here one of the build tree's, so that
  # no test reaches the files of the user who runs it.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1;LANG=C.UTF-8;RUVELLO_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/user-data"
    TIMEOUT 1200)
endfunction()

# `value` as it is written inside a C string literal: backslashes, quotes and line ends escaped.
function(ruvello_c_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The build settings header from its template. Each text goes into a string literal as
# <name>_C, escaped: a project folder may have a quote or a backslash in its name.
function(ruvello_build_settings template output)
  foreach(name RUVELLO_SETTINGS_KEY RUVELLO_ARCHIVE_URL RUVELLO_UPDATE_URL RUVELLO_UPDATE_PUBKEY PROJECT_SOURCE_DIR RUVELLO_SHARE_FROM_BIN)
    ruvello_c_string(${name}_C "${${name}}")
  endforeach()
  configure_file(${template} ${output} @ONLY)
endfunction()
