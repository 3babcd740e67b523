# Charts drawn with our own painter code, the track bar with a selection band
# and the picture of a dragged element.
list(APPEND PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Chart.h
  ${CMAKE_CURRENT_LIST_DIR}/ChartAxis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartAxis.h
  ${CMAKE_CURRENT_LIST_DIR}/ChartPaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartSeries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChartSeries.h
  ${CMAKE_CURRENT_LIST_DIR}/DragImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DragImage.h
  ${CMAKE_CURRENT_LIST_DIR}/TrackBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrackBar.h
)
