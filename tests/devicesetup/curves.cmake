list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CurveEditModelTest.cpp)
# The sensor reset is sent to a simulated sensor.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CurveOrderTest.cpp)
# The curve page as a widget, with pictures for a person to look at.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CurvePageTest.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CurvePageTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KELMO_SCREENSHOT_FOLDER=\"${CMAKE_BINARY_DIR}/screenshots\"")
