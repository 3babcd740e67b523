list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TextTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanguagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocaliseTest.cpp
)
