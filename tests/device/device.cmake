list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ComPortTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameFuzz.h
  ${CMAKE_CURRENT_LIST_DIR}/ProtocolQEL2Test.cpp
)
# The device tests talk to the simulated device.
link_libraries(kelmo_simulator)

# Fuzz target of the frame decoder: with clang a libFuzzer binary
# (run: fuzz_frame_decoder -max_total_time=60), elsewhere a driver that runs
# it on files or on a million seeded random receipts.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_frame_decoder ${CMAKE_CURRENT_LIST_DIR}/FrameFuzzTarget.cpp)
  target_compile_options(fuzz_frame_decoder PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_frame_decoder PRIVATE -fsanitize=fuzzer,address,undefined)
else()
  add_executable(fuzz_frame_decoder
    ${CMAKE_CURRENT_LIST_DIR}/FrameFuzzTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameFuzzDriver.cpp)
endif()
target_link_libraries(fuzz_frame_decoder PRIVATE device)
