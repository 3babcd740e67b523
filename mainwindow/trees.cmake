list(APPEND MAINWINDOW_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveTree.h
  ${CMAKE_CURRENT_LIST_DIR}/MainFormTrees.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTree.h
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTreeCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTreeDragDrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTreeSync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeNodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeProgress.h
  ${CMAKE_CURRENT_LIST_DIR}/TreeNodes.h
)
