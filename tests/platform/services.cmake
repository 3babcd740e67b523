list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FileStampTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IniStoreTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaveStepsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SerialPortListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstanceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfoTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesTestSupport.h
)
