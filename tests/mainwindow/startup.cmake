list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainFormStartUpTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PoolEntriesTest.cpp
)
