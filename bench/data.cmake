add_executable(bench_data ${CMAKE_CURRENT_LIST_DIR}/MessfeldBench.cpp ${CMAKE_CURRENT_LIST_DIR}/ProjectFileBench.cpp)
target_link_libraries(bench_data PRIVATE data benchmark::benchmark benchmark::benchmark_main)
add_executable(bench_archive_check ${CMAKE_CURRENT_LIST_DIR}/ArchiveCheckBench.cpp)
target_link_libraries(bench_archive_check PRIVATE data kelmo_bench_main)
# With the tests, the small record only.
set_target_properties(bench_archive_check PROPERTIES KELMO_BENCH_SMOKE_FILTER "MB:1/")
