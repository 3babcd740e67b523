list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PromptAnswers.h
  ${CMAKE_CURRENT_LIST_DIR}/PatchSkipsRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectCountRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorFilterRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunProgressTest.cpp
)
