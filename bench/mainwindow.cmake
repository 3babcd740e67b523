add_executable(bench_mainwindow ${CMAKE_CURRENT_LIST_DIR}/MainWindowBench.cpp)
target_link_libraries(bench_mainwindow PRIVATE mainwindow benchmark::benchmark)
