list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ApplicationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BusyControlTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldMarkTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputHoldTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessagePulseTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureMemoryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TranslationsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TypedTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WidgetTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFormTest.cpp
)
