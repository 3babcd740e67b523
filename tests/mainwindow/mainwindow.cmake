list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/MainFormLifeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveRecordingWiringTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableRecordingWiringTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenPathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectStepsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusLineWatch.h
  ${CMAKE_CURRENT_LIST_DIR}/MemoProtocolTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HiddenSheetsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenFitTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplitterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupSheetsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OnlineAnalysisWiringTest.cpp
)
# The ports' test talks to the simulated device.
link_libraries(kelmo_simulator)
# Pictures of the main window in each mode, for a person to look at.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ModesTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KELMO_SCREENSHOT_FOLDER=\"${CMAKE_BINARY_DIR}/screenshots\"")
