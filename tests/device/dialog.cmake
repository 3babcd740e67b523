# The import dialog offscreen with the simulator behind a COM name.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TerminalFormTest.cpp
)
