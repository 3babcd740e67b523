add_executable(bench_analysis ${CMAKE_CURRENT_LIST_DIR}/AnalysisBench.cpp)
target_link_libraries(bench_analysis PRIVATE analysis benchmark::benchmark benchmark::benchmark_main)
add_executable(bench_analysis_methods ${CMAKE_CURRENT_LIST_DIR}/AnalysisMethodsBench.cpp)
target_link_libraries(bench_analysis_methods PRIVATE analysis benchmark::benchmark benchmark::benchmark_main)
