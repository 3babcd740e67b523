# Fuzz targets of the data readers. Built with clang, they are libFuzzer
# targets; with another compiler the same targets run under a small mutation
# driver. Under the driver each test runs a fixed number of inputs from a
# fixed seed, so a run is the same every time; libFuzzer runs for a bounded
# time.
set(KELMO_FUZZ_SECONDS 20 CACHE STRING "Seconds each libFuzzer test runs")
set(KELMO_FUZZ_RUNS 5000 CACHE STRING "Inputs each fuzz test runs under the plain driver")

function(kelmo_data_fuzz name source corpus)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz/${source})
  target_link_libraries(${name} PRIVATE data)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(_args -max_total_time=${KELMO_FUZZ_SECONDS} -max_len=8192 -rss_limit_mb=2048 -timeout=10)
  else()
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/fuzz/FuzzMain.cpp)
    set(_args -runs=${KELMO_FUZZ_RUNS} -seed=1)
  endif()
  # libFuzzer adds what it finds to the first folder: a scratch folder, the
  # seeds in the repository stay as they are.
  set(_work ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  string(JOIN " " _argtext ${_args})
  add_test(NAME ${name}
    COMMAND sh -c "mkdir -p '${_work}' && exec '$<TARGET_FILE:${name}>' ${_argtext} '${_work}' '${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/${corpus}'")
  set_tests_properties(${name} PROPERTIES TIMEOUT 120)
endfunction()

kelmo_data_fuzz(fuzz_field_block FieldBlockFuzz.cpp field_block)
kelmo_data_fuzz(fuzz_project_file ProjectFileFuzz.cpp project_file)
kelmo_data_fuzz(fuzz_old_project ProjectFileFuzz.cpp old_project)
