list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UninstallTestSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/InstallationsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemovalTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UninstallFormTest.cpp
)
# Pictures of the window in both languages, for a person to look at; the
# built program, run beside the uninstaller.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/UninstallFormTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "KELMO_SCREENSHOT_FOLDER=\"${CMAKE_BINARY_DIR}/screenshots\";KELMO_PROGRAM=\"$<TARGET_FILE:KelmoTools>\"")
