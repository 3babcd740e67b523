# Joining several fields of a project file into one, and its dialog.
list(APPEND DATA_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/JoinMessfeldForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JoinMessfeldForm.h
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldJoin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessfeldJoin.h)
