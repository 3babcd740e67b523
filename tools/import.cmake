# Device profiles of the handhelds and lab devices whose data the import
# downloads, on top of the device simulator.
add_library(kelmo_device_profiles STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HandheldProfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HandheldProfiles.h)
target_link_libraries(kelmo_device_profiles PUBLIC kelmo_simulator)
