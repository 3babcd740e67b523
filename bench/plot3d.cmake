# The 3D scene through the software renderer, linked first (see tests/views).
find_library(OSMESA_LIBRARY OSMesa REQUIRED)
find_library(GLU_LIBRARY GLU REQUIRED)
add_executable(bench_scene3d ${CMAKE_CURRENT_LIST_DIR}/Scene3DBench.cpp)
target_link_libraries(bench_scene3d PRIVATE ${OSMESA_LIBRARY} views ${GLU_LIBRARY} kelmo_bench_main)
