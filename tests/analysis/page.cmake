list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AnalysisFields.h
  ${CMAKE_CURRENT_LIST_DIR}/AnalysisPageFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/AnalysisLoadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordRangeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MethodRowsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParamEditsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnalysisRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatisticsOracleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StepTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultRunsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SavingStopTest.cpp
)
