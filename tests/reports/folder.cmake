list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportFolderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BitmapFileTest.cpp
)
