# The curve-generator page as a widget, with its prompts answered by a
# script, probe files in a temporary project folder and a picture of the
# page for a person to look at.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CurveGeneratorPageTest.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CurveGeneratorPageTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KELMO_SCREENSHOT_FOLDER=\"${CMAKE_BINARY_DIR}/screenshots\"")
