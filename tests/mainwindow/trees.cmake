list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TreeFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTreeCommandsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectTreeDragDropTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectFileChangesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormatSaveRefusedTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ArchiveTreeTest.cpp
)
