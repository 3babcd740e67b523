# The device-data tree of the file chooser.
list(APPEND MAINWINDOW_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DeviceDataTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceDataTree.h
)
