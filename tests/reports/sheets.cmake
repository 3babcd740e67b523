list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportPartFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/ReportTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportLifeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportFolderFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/ReportFolderGuardTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportLeftoversTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportFolderSharingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportSaveStepsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageSettingsPartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementPoolTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CopyToMenuTest.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ReportSaveStepsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ReportLeftoversTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
