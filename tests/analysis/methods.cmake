list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ScipyOracle.h
  ${CMAKE_CURRENT_LIST_DIR}/DegreeOfMoistureTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectCounterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PatchSkipsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SequenceRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorFiltersTest.cpp
)
