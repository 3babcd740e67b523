list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CurveEditModelTest.cpp)
# The sensor reset is sent to a simulated sensor.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CurveOrderTest.cpp)
