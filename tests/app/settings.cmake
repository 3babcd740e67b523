list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SettingsTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/OptionenTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionenStoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OptionenFeaturesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartUpTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OneCopyStartTest.cpp
)
