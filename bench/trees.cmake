add_executable(bench_project_tree ${CMAKE_CURRENT_LIST_DIR}/ProjectTreeBench.cpp)
target_link_libraries(bench_project_tree PRIVATE mainwindow benchmark::benchmark)
