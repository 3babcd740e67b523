list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ImportTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/TerminalTextImportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalResultsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalRawDownloadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalFramedDownloadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalLabDownloadTest.cpp
)
# The import tests run the devices' profiles on the simulator.
link_libraries(kelmo_device_profiles)
