add_executable(bench_join ${CMAKE_CURRENT_LIST_DIR}/JoinBench.cpp)
target_link_libraries(bench_join PRIVATE data benchmark::benchmark benchmark::benchmark_main)
