list(APPEND TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisPageWiringTest.cpp)
# Pictures of the analysis page with each kind of data.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AnalysisPageWiringTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KELMO_SCREENSHOT_FOLDER=\"${CMAKE_BINARY_DIR}/screenshots\"")
list(APPEND TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisResultsTest.cpp)
list(APPEND TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisPageLayoutTest.cpp)
