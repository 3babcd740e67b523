add_executable(bench_join ${CMAKE_CURRENT_LIST_DIR}/JoinBench.cpp)
target_link_libraries(bench_join PRIVATE data benchmark::benchmark benchmark::benchmark_main)
add_executable(bench_join_preview ${CMAKE_CURRENT_LIST_DIR}/JoinPreviewBench.cpp)
target_link_libraries(bench_join_preview PRIVATE data modules kelmo_bench_main)
# With the tests, the tick of a field only.
set_target_properties(bench_join_preview PROPERTIES KELMO_BENCH_SMOKE_FILTER "JoinPreview/0/")
