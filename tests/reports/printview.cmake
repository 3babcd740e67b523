list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SamplePage.h
  ${CMAKE_CURRENT_LIST_DIR}/PrintGeometryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageRenderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintViewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintViewMouseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportPrintingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewElementsTest.cpp
)
