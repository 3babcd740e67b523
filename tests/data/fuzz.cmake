# Fuzz targets of the data readers. A fuzz test fails on a crash, an endless
# loop or a read past the data; undefined behaviour and memory faults in the
# readers halt it only where the readers themselves are instrumented: in the
# sanitizer build (KELMO_SANITIZE), which compiles every library with
# -fsanitize=address,undefined -fno-sanitize-recover=all. Instrumenting the
# fuzz target's own file alone would check nothing of the readers, and a
# second, instrumented copy of the libraries in every build would double
# their build time; so the ordinary build runs the same targets as plain
# checks.
#
# With clang in the sanitizer build they are libFuzzer targets (the libraries
# carry its coverage, see the top CMakeLists.txt) that run for a bounded
# time; otherwise a small mutation driver runs a fixed number of inputs from
# a fixed seed, so a run is the same every time.
set(KELMO_FUZZ_SECONDS 20 CACHE STRING "Seconds each libFuzzer test runs")
set(KELMO_FUZZ_RUNS 5000 CACHE STRING "Inputs each fuzz test runs under the plain driver")

set(KELMO_FUZZ_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz/FuzzMain.cpp CACHE INTERNAL "")

# A fuzz test of any reader: the target's source, the folder of its seeds and
# the library it reads with.
function(kelmo_fuzz_test name source corpusDir lib)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${lib})
  if(KELMO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(_args -max_total_time=${KELMO_FUZZ_SECONDS} -max_len=8192 -rss_limit_mb=2048 -timeout=10)
  else()
    target_sources(${name} PRIVATE ${KELMO_FUZZ_MAIN})
    # The run budget, not the time, ends the run.
    set(_args -runs=${KELMO_FUZZ_RUNS} -seed=1 -max_total_time=100000)
  endif()
  # libFuzzer adds what it finds to the first folder: a scratch folder, the
  # seeds in the repository stay as they are.
  set(_work ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  string(JOIN " " _argtext ${_args})
  add_test(NAME ${name}
    COMMAND sh -c "mkdir -p '${_work}' && exec '$<TARGET_FILE:${name}>' ${_argtext} '${_work}' '${corpusDir}'")
  # A run of a fixed number of inputs: on a machine of two cores busy with
  # the other suites, or instrumented, it takes several times its own time.
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS fuzz)
endfunction()

# kelmo_data_fuzz(name source corpus [library]): source and corpus lie in the
# calling list file's fuzz/ folder; the target links library (default data).
function(kelmo_data_fuzz name source corpus)
  set(_lib data)
  if(ARGC GREATER 3)
    set(_lib ${ARGV3})
  endif()
  kelmo_fuzz_test(${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz/${source} ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/${corpus} ${_lib})
endfunction()

kelmo_data_fuzz(fuzz_field_block FieldBlockFuzz.cpp field_block)
kelmo_data_fuzz(fuzz_project_file ProjectFileFuzz.cpp project_file)
kelmo_data_fuzz(fuzz_old_project ProjectFileFuzz.cpp old_project)
kelmo_data_fuzz(fuzz_archive_records ArchiveFuzz.cpp project_file)

# The sanitizer build halts at undefined behaviour in a library's code,
# whatever UBSAN_OPTIONS say: the fuzz tests above depend on it.
if(KELMO_SANITIZE)
  add_library(kelmo_ub_probe STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzz/UbProbeLib.cpp)
  add_executable(sanitizer_ub_probe ${CMAKE_CURRENT_LIST_DIR}/fuzz/UbProbe.cpp)
  target_link_libraries(sanitizer_ub_probe PRIVATE kelmo_ub_probe)
  add_test(NAME sanitizer_halts_on_undefined_behaviour COMMAND sanitizer_ub_probe)
  set_tests_properties(sanitizer_halts_on_undefined_behaviour PROPERTIES
    ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=0:print_stacktrace=0"
    PASS_REGULAR_EXPRESSION "runtime error: signed integer overflow"
    FAIL_REGULAR_EXPRESSION "went on after the fault")
endif()
