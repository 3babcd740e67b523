list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RecordingStateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorOptionFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AcquisitionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveFieldImageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphControlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleFileRecordingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MonitorControlFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TableRecordingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BusInStepTest.cpp
)
