list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TableTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableEditingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableInput.h
  ${CMAKE_CURRENT_LIST_DIR}/TableMouseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableLayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableWriteBackTest.cpp
)
