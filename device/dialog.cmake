# The import dialog's work: connecting, loading, erasing.
list(APPEND DEVICE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TerminalFormLoad.cpp
)
