add_executable(bench_table ${CMAKE_CURRENT_LIST_DIR}/TableBench.cpp)
target_link_libraries(bench_table PRIVATE views kelmo_bench_main)
