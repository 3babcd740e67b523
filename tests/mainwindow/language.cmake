list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/HelpPagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LanguageSwitchTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSetupTextsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControlReachTest.cpp
)
# The shipped help pages and the folder of the built program, which the
# build fills with them.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/HelpPagesTest.cpp PROPERTIES COMPILE_DEFINITIONS
  "KELMO_HELP_SOURCE=\"${PROJECT_SOURCE_DIR}/app/help\";KELMO_PROGRAM_DIR=\"$<TARGET_FILE_DIR:KelmoTools>\"")
