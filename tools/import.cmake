# Device profiles of the handhelds and lab devices whose data the import
# downloads, on top of the device simulator.
add_library(kelmo_device_profiles STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HandheldProfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandheldProfiles.h
  ${CMAKE_CURRENT_LIST_DIR}/SensorProfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SensorProfiles.h
  ${CMAKE_CURRENT_LIST_DIR}/StockDevices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StockDevices.h)
target_link_libraries(kelmo_device_profiles PUBLIC kelmo_simulator)
kelmo_unity(kelmo_device_profiles)

# kelmo-devsim serves one of these devices, or a bus sensor, on a
# pseudo-terminal for trying the program.
add_executable(kelmo-devsim ${CMAKE_CURRENT_LIST_DIR}/DeviceSimulatorMain.cpp)
target_link_libraries(kelmo-devsim PRIVATE kelmo_device_profiles)
