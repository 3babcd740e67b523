# Fuzz target of the clipboard paste, built and run like the data readers'
# targets (tests/data/fuzz.cmake), with their plain driver or libFuzzer.
add_executable(fuzz_table_paste ${CMAKE_CURRENT_LIST_DIR}/fuzz/PasteFuzz.cpp)
target_link_libraries(fuzz_table_paste PRIVATE views)
if(KELMO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_link_options(fuzz_table_paste PRIVATE -fsanitize=fuzzer)
  set(_paste_args -max_total_time=${KELMO_FUZZ_SECONDS} -max_len=8192 -rss_limit_mb=2048 -timeout=10)
else()
  target_sources(fuzz_table_paste PRIVATE ${PROJECT_SOURCE_DIR}/tests/data/fuzz/FuzzMain.cpp)
  set(_paste_args -runs=${KELMO_FUZZ_RUNS} -seed=1 -max_total_time=100000)
endif()
set(_paste_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz_table_paste_found)
string(JOIN " " _paste_argtext ${_paste_args})
add_test(NAME fuzz_table_paste
  COMMAND sh -c "mkdir -p '${_paste_work}' && exec '$<TARGET_FILE:fuzz_table_paste>' ${_paste_argtext} '${_paste_work}' '${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/paste'")
set_tests_properties(fuzz_table_paste PROPERTIES TIMEOUT 120)
