list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnalysisTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/FilterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SequenceStepTest.cpp
)
