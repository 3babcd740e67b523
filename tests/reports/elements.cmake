list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/ElementLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AttributeListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementContentTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementPoolTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementPaintTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementMenuTest.cpp
)
