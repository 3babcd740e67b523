add_executable(bench_recording ${CMAKE_CURRENT_LIST_DIR}/ArchiveFilesBench.cpp)
target_link_libraries(bench_recording PRIVATE recording benchmark::benchmark benchmark::benchmark_main)
