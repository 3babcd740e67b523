# Editing across layers: the edges of a field and the transformation of a
# layer through a curve, free of widgets so that their tables are tested
# directly.
list(APPEND DATA_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EdgeEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EdgeEdit.h
  ${CMAKE_CURRENT_LIST_DIR}/LayerTransformMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayerTransformMap.h)
