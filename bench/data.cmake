add_executable(bench_data ${CMAKE_CURRENT_LIST_DIR}/MessfeldBench.cpp ${CMAKE_CURRENT_LIST_DIR}/ProjectFileBench.cpp)
target_link_libraries(bench_data PRIVATE data benchmark::benchmark benchmark::benchmark_main)
