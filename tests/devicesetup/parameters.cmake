list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CatalogueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParaTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParaTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupPageTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupOwnSetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupValuesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupReadLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupWriteLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupTellsTest.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ParaTest.cpp
  PROPERTIES COMPILE_DEFINITIONS "KELMO_PARA_GOLDEN_DIR=\"${CMAKE_CURRENT_LIST_DIR}/golden\"")
