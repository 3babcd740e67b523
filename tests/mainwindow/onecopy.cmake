# The built program started as its own process, twice, beside a running
# copy; the first run from the built program's folder with the settings
# file shipped beside it; and the settings file edited beside a running
# program.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/OneCopyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShippedSettingsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsEditedOutsideTest.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/OneCopyTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ShippedSettingsTest.cpp
  PROPERTIES COMPILE_DEFINITIONS
  "KELMO_PROGRAM=\"$<TARGET_FILE:KelmoTools>\";KELMO_PROGRAM_DIR=\"$<TARGET_FILE_DIR:KelmoTools>\"")
