list(APPEND TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationSetTest.cpp)
# A curve is read from the simulated sensor.
link_libraries(kelmo_simulator)
