list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClockTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cp1252Test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTimeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FiniteStatisticsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedWorkTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringListTest.cpp
)
