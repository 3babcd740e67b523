# The built program started as its own process, twice, beside a running
# copy.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/OneCopyTest.cpp
)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/OneCopyTest.cpp
  PROPERTIES COMPILE_DEFINITIONS
  "KELMO_PROGRAM=\"$<TARGET_FILE:KelmoTools>\"")
