add_executable(bench_plots ${CMAKE_CURRENT_LIST_DIR}/PlotBench.cpp)
target_link_libraries(bench_plots PRIVATE views kelmo_bench_main)
