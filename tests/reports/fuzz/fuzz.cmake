# Fuzz targets of the report folder's readers: root.rpt with its element
# lines, and bitmap resources. Built like the data readers' targets
# (tests/data/fuzz.cmake): libFuzzer in the sanitizer build with clang, the
# fixed-seed driver otherwise.
function(kelmo_reports_fuzz name source corpus)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${source})
  target_link_libraries(${name} PRIVATE reports)
  if(KELMO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(_args -max_total_time=${KELMO_FUZZ_SECONDS} -max_len=8192 -rss_limit_mb=2048 -timeout=10)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/data/fuzz/FuzzMain.cpp)
    set(_args -runs=${KELMO_FUZZ_RUNS} -seed=1 -max_total_time=100000)
  endif()
  set(_work ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  string(JOIN " " _argtext ${_args})
  add_test(NAME ${name}
    COMMAND sh -c "mkdir -p '${_work}' && exec '$<TARGET_FILE:${name}>' ${_argtext} '${_work}' '${CMAKE_CURRENT_LIST_DIR}/corpus/${corpus}'")
  if(KELMO_SANITIZE)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 120)
  endif()
endfunction()

kelmo_reports_fuzz(fuzz_report_root ReportRootFuzz.cpp root_rpt)
kelmo_reports_fuzz(fuzz_bitmap BitmapFuzz.cpp bitmap)
