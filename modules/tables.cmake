list(APPEND MODULES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QuantityCatalogue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuantityCatalogue.h
  ${CMAKE_CURRENT_LIST_DIR}/MaterialTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaterialTable.h
  ${CMAKE_CURRENT_LIST_DIR}/TableLanguage.h
  ${CMAKE_CURRENT_LIST_DIR}/ErrorCodes.h
  ${CMAKE_CURRENT_LIST_DIR}/LineTiming.h
  ${CMAKE_CURRENT_LIST_DIR}/ErrorTexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorTexts.h
  ${CMAKE_CURRENT_LIST_DIR}/RawValueConverter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RawValueConverter.h
  ${CMAKE_CURRENT_LIST_DIR}/DblVec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DblVec.h
)
