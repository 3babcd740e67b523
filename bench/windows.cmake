add_executable(bench_debugtools ${CMAKE_CURRENT_LIST_DIR}/DebugToolsBench.cpp)
target_link_libraries(bench_debugtools PRIVATE modules benchmark::benchmark)
