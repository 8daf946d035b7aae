cmake_minimum_required(VERSION 3.25)
# The engine-calls check on trees of one source each: it names every call that can wait for a
# lock, made in code outside the connection, in any C++ source; a call named in a comment or a
# literal, a call that never waits and a name that only contains a call's are no calls.
# Run as: cmake -DCHECK=<CheckEngineCalls.cmake> -DWORK=<scratch folder> -P CheckEngineCalls_test.cmake
set(failures "")

# Runs the check on a tree holding `content` at `path`.
function(run_check path content)
  set(root ${WORK}/tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/${path} "${content}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The check fails, naming `path` with its line of code that holds `call`.
function(expect_named path content call)
  run_check(${path} "${content}")
  string(REGEX MATCH "  ${path}: [^\n]*" shown "${out}")
  string(FIND "${shown}" "${call}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    set(failures "${failures}\n${path}: \"${call}\" not named (exit ${rc}):\n${out}" PARENT_SCOPE)
  endif()
endfunction()

# The check passes.
function(expect_passed path content)
  run_check(${path} "${content}")
  if(NOT rc EQUAL 0)
    set(failures "${failures}\n${path}: refused (exit ${rc}):\n${out}" PARENT_SCOPE)
  endif()
endfunction()

# Every call that can wait, in code, in each kind of C++ source.
expect_named(app/a.cpp "int f() { return sqlite3_step(st); }\n" "int f() { return sqlite3_step(st); }")
expect_named(app/b.h "inline int f() { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }\n"
             "inline int f() { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }")
expect_named(components/c.cc "rc = sqlite3_prepare16_v3(db, sql, -1, 0, &st, nullptr);\n"
             "rc = sqlite3_prepare16_v3(db, sql, -1, 0, &st, nullptr);")
expect_named(connector/d.hpp "rc = sqlite3_get_table(db, sql, &rows, &n, &m, &err);\n"
             "rc = sqlite3_get_table(db, sql, &rows, &n, &m, &err);")
expect_named(platform/e.cxx "rc = sqlite3_blob_open(db, main, t, c, row, 0, &blob);\n"
             "rc = sqlite3_blob_open(db, main, t, c, row, 0, &blob);")
expect_named(app/f.hh "rc = sqlite3_backup_step(backup, -1);\n" "rc = sqlite3_backup_step(backup, -1);")
expect_named(app/g.inl "rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &log, &done);\n"
             "rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &log, &done);")
expect_named(app/h.c "rc = sqlite3_table_column_metadata(db, 0, t, c, 0, 0, 0, 0, 0);\n"
             "rc = sqlite3_table_column_metadata(db, 0, t, c, 0, 0, 0, 0, 0);")
expect_named(app/i.hxx "auto run = &sqlite3_exec;\n" "auto run = &sqlite3_exec;")
# Code after a comment, or after a literal, that ends on its line.
expect_named(app/j.cpp "/* sqlite3_exec */ rc = sqlite3_step(st);\n" "rc = sqlite3_step(st);")
expect_named(app/k.cpp [=[ask("// not a comment", '"'); rc = sqlite3_step(st); // sqlite3_exec]=] "rc = sqlite3_step(st);")
# A name that begins as a shorter one does, code on the line after a line comment.
expect_named(app/m.cpp "rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);\n" "rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);")
expect_named(app/n.cpp "// prepared above\nrc = sqlite3_step(st);\n" "rc = sqlite3_step(st);")
# A digit separator opens no character, and takes no code with it; prefixed and escaped quotes do.
expect_named(app/o.cpp "int n = 1'000, m = 0b1'0'1; rc = sqlite3_step(st); char c = 'x';\n" "rc = sqlite3_step(st);")
expect_named(app/p.cpp [=[char c = '\''; auto b = L'x'; auto a = u8'a'; rc = sqlite3_step(st); char d = 'y';]=]
             "rc = sqlite3_step(st);")

# Comments and literals that name calls, calls that never wait, names that only contain a call's.
expect_passed(app/l.cpp [=[
// sqlite3_step(st) runs it
/* sqlite3_exec(db, sql, 0, 0, 0) and
   sqlite3_get_table( over lines */
const char* t = "sqlite3_step(st); // \"sqlite3_exec(\"";
const auto p = QStringLiteral(R"(sqlite3_blob_open(")");
const char q = '"'; int n = sqlite3_column_int(st, 0); sqlite3_finalize(st);
int sqlite3_stepper = my_sqlite3_exec(x);
]=])
expect_passed(app/q.cpp [=[long n = 0x1'F; auto q = "'"; auto t = "sqlite3_step(st)"; char c = '\''; // ' sqlite3_exec(]=])
expect_passed(platform/ado/Connection.cpp "rc = sqlite3_step(st);\n")

if(failures)
  message(FATAL_ERROR "The engine-calls check:${failures}")
endif()
