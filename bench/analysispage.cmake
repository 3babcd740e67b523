add_executable(bench_analysis_page ${CMAKE_CURRENT_LIST_DIR}/AnalysisPageBench.cpp)
target_link_libraries(bench_analysis_page PRIVATE mainwindow kelmo_bench_main)
add_executable(bench_value_vector ${CMAKE_CURRENT_LIST_DIR}/ValueVectorBench.cpp)
target_link_libraries(bench_value_vector PRIVATE mainwindow kelmo_bench_main)
# With the tests, the short vector only.
set_target_properties(bench_value_vector PROPERTIES KELMO_BENCH_SMOKE_FILTER "records:2000/")
