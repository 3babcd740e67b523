list(APPEND MODULES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BasisDefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BasisDefs.h
  ${CMAKE_CURRENT_LIST_DIR}/FolderHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderHelpers.h
  ${CMAKE_CURRENT_LIST_DIR}/FontSizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontSizer.h
  ${CMAKE_CURRENT_LIST_DIR}/PainterFontCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PainterFontCanvas.h
)
