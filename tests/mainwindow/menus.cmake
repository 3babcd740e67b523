list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ChooserMenusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiagramPromptsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldDisplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImportMenuTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainMenusTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlotRefreshTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewMenusTest.cpp
)
