# Run as a script after a test binary is linked: lists the binary's test
# suites and writes one CTest entry per suite. A suite's cases share one
# process, so the suite pays the binary's start-up (the application object,
# fonts, settings folders) once instead of once per case; the failing case's
# name stays in the entry's output. ctest -R selects suites by name as before.
#
# Arguments (-D): EXECUTABLE, CTEST_FILE, ENVIRONMENT (entries joined by "|"),
# PROCESSES (Suite=N entries joined by "|": that suite's tests run in N
# processes at the same time, through KELMO_TEST_PROCESSES), SWEEPS (suite
# names joined by "|": their entries get the label sweep).
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${EXECUTABLE} could not list its tests (${result}):\n${listing}\n${errors}")
endif()

string(REPLACE "|" ";" environment "${ENVIRONMENT}")
string(REPLACE "|" ";" processes "${PROCESSES}")
string(REPLACE "|" ";" sweeps "${SWEEPS}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite's line starts in the first column: "Suite." or, for typed and
  # value-parameterised suites, "Prefix/Suite/0.  # TypeParam = ...".
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(suite_environment "${environment}")
    foreach(entry IN LISTS processes)
      if(entry MATCHES "^(.+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL suite)
        list(APPEND suite_environment "KELMO_TEST_PROCESSES=${CMAKE_MATCH_2}")
      endif()
    endforeach()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT [==[${suite_environment}]==])\n")
    if(suite IN_LIST sweeps)
      # A walk of a whole class of cases takes longer than the default
      # time-out allows on a machine of two cores.
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES LABELS sweep TIMEOUT 1500)\n")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} lists no test suites")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
