# The 3D scene through the software renderer, linked first (see tests/views).
find_library(OSMESA_LIBRARY OSMesa REQUIRED)
add_executable(bench_scene3d ${CMAKE_CURRENT_LIST_DIR}/Scene3DBench.cpp)
target_link_libraries(bench_scene3d PRIVATE ${OSMESA_LIBRARY} views kelmo_bench_main)
