# Charts, the track bar and the drag picture: a binary of their own, since
# printing to PDF needs Qt's print support, which the platform library does not.
kelmo_test(test_chart
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ChartTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChartPaintTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TrackBarTest.cpp
  LINKS platform Qt6::PrintSupport)
