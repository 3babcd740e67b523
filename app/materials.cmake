list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MaterialRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaterialRecords.h
)
