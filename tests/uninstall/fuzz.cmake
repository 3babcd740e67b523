# Fuzz target of the installation record's paths: the removal it drives must
# never delete outside the resolved install location or inside a protected
# folder. Built and run like the data readers' targets (tests/data/fuzz.cmake):
# a libFuzzer binary with clang in the sanitizer build, else the plain
# mutation driver for a fixed number of inputs from a fixed seed.
add_executable(fuzz_record_paths ${CMAKE_CURRENT_LIST_DIR}/fuzz/RecordPathsFuzz.cpp)
target_link_libraries(fuzz_record_paths PRIVATE uninstall)
if(KELMO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_link_options(fuzz_record_paths PRIVATE -fsanitize=fuzzer)
  set(_record_args -max_total_time=${KELMO_FUZZ_SECONDS} -max_len=512 -timeout=10)
else()
  target_sources(fuzz_record_paths PRIVATE ${PROJECT_SOURCE_DIR}/tests/data/fuzz/FuzzMain.cpp)
  set(_record_args -runs=1000 -seed=1 -max_len=512 -max_total_time=100000)
endif()
set(_record_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz_record_paths_found)
string(JOIN " " _record_argtext ${_record_args})
add_test(NAME fuzz_record_paths
  COMMAND sh -c "mkdir -p '${_record_work}' && exec '$<TARGET_FILE:fuzz_record_paths>' ${_record_argtext} '${_record_work}' '${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/record_paths'")
set_tests_properties(fuzz_record_paths PROPERTIES TIMEOUT 300 LABELS fuzz)
