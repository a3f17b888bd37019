# ruze_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT s] [LOCKS r1 r2] [THREADED])
# THREADED: the code under test runs threads of its own; the test is also
# in the thread-sanitizer build.
# LOCKS names shared resources (e.g. udp5001 for anything that binds the
# discovery port on the wildcard address) so ctest -j never runs two such
# tests at once.
# One GoogleTest executable; each TEST becomes a CTest test, listed at test
# time (listing needs a QApplication: test_main picks the offscreen platform
# itself, and knows where this build's programs are).
include(GoogleTest)
function(ruze_add_test name)
  cmake_parse_arguments(T "THREADED" "TIMEOUT" "SOURCES;LIBS;LOCKS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ruze_testsupport ${T_LIBS} ruze_flags)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The thread-sanitizer build runs only the tests of code that runs threads;
  # the others stay targets (built only when named) so that the lines after
  # each ruze_add_test keep working.
  if(RUZE_TSAN AND NOT T_THREADED)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under the emulator (Wine) every start costs a second or more: one CTest
    # test per program, which runs all its cases.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK "${T_LOCKS}")
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT ${T_TIMEOUT}
               RESOURCE_LOCK "${T_LOCKS}")
endfunction()
