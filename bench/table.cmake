add_executable(bench_table ${CMAKE_CURRENT_LIST_DIR}/TableBench.cpp)
target_link_libraries(bench_table PRIVATE views kelmo_bench_main)
add_executable(bench_table_commands ${CMAKE_CURRENT_LIST_DIR}/TableCommandsBench.cpp)
target_link_libraries(bench_table_commands PRIVATE views kelmo_bench_main)
