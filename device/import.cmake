# The terminal converter: device downloads, text tables, results and the
# terminal buffer file.
list(APPEND DEVICE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TerminalCalibration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalConverter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalConverter.h
  ${CMAKE_CURRENT_LIST_DIR}/TerminalImportSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalHandheldDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalIdentify.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalImportSupport.h
  ${CMAKE_CURRENT_LIST_DIR}/TerminalLabDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalRawDownload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalResults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TerminalTextImport.cpp
)
