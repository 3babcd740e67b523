add_executable(bench_chart ${CMAKE_CURRENT_LIST_DIR}/ChartBench.cpp)
target_link_libraries(bench_chart PRIVATE platform kelmo_bench_main)
