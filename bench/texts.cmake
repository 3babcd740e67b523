add_executable(bench_texts ${CMAKE_CURRENT_LIST_DIR}/LocaliseBench.cpp)
target_link_libraries(bench_texts PRIVATE app kelmo_bench_main)
