list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/FarbProfilTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayerStatisticsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldEditTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OldFormatTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QelArchivTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QelDateiTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QelDateiSaveStepsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QelDateiSyncTest.cpp
)
