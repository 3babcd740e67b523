list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FirstRunTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/FirstRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GeneralOptionFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpOverviewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellIntegrationTest.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/HelpOverviewTest.cpp
  PROPERTIES COMPILE_DEFINITIONS "KELMO_GOLDEN_DIR=\"${CMAKE_CURRENT_LIST_DIR}/golden\"")
