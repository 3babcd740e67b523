list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PaintRecorder.h
  ${CMAKE_CURRENT_LIST_DIR}/IsoBandPainterTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorLegendTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Messfeld2DPlotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FarbOptionFormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThresholdDistributionTest.cpp
)
