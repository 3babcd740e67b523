add_executable(bench_table ${CMAKE_CURRENT_LIST_DIR}/TableBench.cpp)
target_link_libraries(bench_table PRIVATE views kelmo_bench_main)
add_executable(bench_table_commands ${CMAKE_CURRENT_LIST_DIR}/TableCommandsBench.cpp)
target_link_libraries(bench_table_commands PRIVATE views kelmo_bench_main)
# With the tests, one command of the benchmark runs (each builds the table at its limit).
set_target_properties(bench_table_commands PROPERTIES KELMO_BENCH_SMOKE_FILTER "TableCommandAtTheLimit/0/")
