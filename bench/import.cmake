add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/RawDownloadBench.cpp)
target_link_libraries(bench_import PRIVATE device kelmo_device_profiles benchmark::benchmark)
