# Run after a test program is built: lists its GoogleTest suites and writes
# one CTest test per suite, run as "<program> --gtest_filter=<suite>.*".
#
# A suite is the unit CTest schedules rather than each test: the tests of a
# suite share their set-up costs (a test program's start under the
# sanitizers, the data it loads, the folder it plays in), and the suites of
# all programs still run side by side. GoogleTest names the failing test in
# the output that CTest shows for a failed suite.
#
# Every suite needs one "cpu" of CTest's resources, so that a run given a
# resource file with one cpu per processor (scripts/test.sh) keeps that
# many suites at work at once, but for the suites that mostly wait on the
# clock: they need none and run beside the others.
#
# Expects TEST_PROGRAM, WORKING_DIR and OUTPUT, and two lists of suites,
# each split by "|": COSTLY, the suites known to take seconds, so that a
# run with no timings of an earlier run still starts them first; WAITING,
# the suites that hold no processor.
cmake_policy(VERSION 3.20)
execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "|" ";" costly "${COSTLY}")
string(REPLACE "|" ";" waiting "${WAITING}")
set(script "# Written by list_test_suites.cmake from ${TEST_PROGRAM}\n")
set(count 0)
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end in a dot, perhaps
  # followed by a comment about the parameter ("Suite.  # TypeParam = int").
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==])\n")
    if(NOT suite IN_LIST waiting)
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES RESOURCE_GROUPS cpu:1)\n")
    endif()
    if(suite IN_LIST costly)
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES COST 100)\n")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} lists no test suites:\n${listing}")
endif()
file(WRITE "${OUTPUT}" "${script}")
