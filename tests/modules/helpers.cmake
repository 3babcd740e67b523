list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Array2DTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BasisDefsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderHelpersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontSizerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OwningVectorTest.cpp
)
