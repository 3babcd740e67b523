# The device simulator: a library the device tests link.
add_library(kelmo_simulator STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSimulator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceSimulator.h
  ${CMAKE_CURRENT_LIST_DIR}/SimSensor.cpp)
target_include_directories(kelmo_simulator PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelmo_simulator PUBLIC Threads::Threads)
kelmo_unity(kelmo_simulator)
