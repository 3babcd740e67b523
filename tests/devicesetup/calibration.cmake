list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationSetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationTunnelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParaSetTest.cpp)
# Curves and parameter sets are read from simulated sensors.
link_libraries(kelmo_device_profiles)
