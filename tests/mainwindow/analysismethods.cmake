list(APPEND TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/AnalysisMethodWiringTest.cpp)
