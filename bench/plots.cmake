add_executable(bench_plots ${CMAKE_CURRENT_LIST_DIR}/PlotBench.cpp)
target_link_libraries(bench_plots PRIVATE views kelmo_bench_main)

add_executable(bench_colour_animation ${CMAKE_CURRENT_LIST_DIR}/ColourAnimationBench.cpp)
target_link_libraries(bench_colour_animation PRIVATE views kelmo_bench_main)
