list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SimulatedCom.h
  ${CMAKE_CURRENT_LIST_DIR}/DeviceDataTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceDataWiringTest.cpp
)
# The road from a simulated handheld through the import dialog to the tree.
link_libraries(kelmo_device_profiles)
