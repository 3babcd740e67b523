list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSetAcquisitionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TuningPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveLoopTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveRecordingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineInStepTest.cpp
)
