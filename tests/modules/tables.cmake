list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QuantityCatalogueTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaterialTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorTextsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RawValueConverterTest.cpp
)
