list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/JoinMessfeldFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldJoinTest.cpp
)
