list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EdgeFieldFixture.h
  ${CMAKE_CURRENT_LIST_DIR}/EdgeEditTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LayerTransformMapTest.cpp
)
