list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportSheetsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportKeysTest.cpp
)
