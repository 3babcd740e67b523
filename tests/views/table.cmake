list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TableTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableWriteBackTest.cpp
)
