list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FormatDialogTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/FormatDialogTest.cpp
)
