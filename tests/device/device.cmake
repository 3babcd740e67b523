list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ComPortTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameFuzz.h
  ${CMAKE_CURRENT_LIST_DIR}/ProtocolQEL2Test.cpp
)
# The device tests talk to the simulated device.
link_libraries(kelmo_simulator)

# Fuzz target of the frame decoder: with clang in the sanitizer build a
# libFuzzer binary (run: fuzz_frame_decoder -max_total_time=60), elsewhere a
# driver that runs it on files or on a million seeded random receipts. Like
# the data readers' targets (tests/data/fuzz.cmake) it checks for undefined
# behaviour and memory faults in the sanitizer build, where the decoder
# itself is instrumented; test_device runs the same body on seeded receipts.
if(KELMO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_frame_decoder ${CMAKE_CURRENT_LIST_DIR}/FrameFuzzTarget.cpp)
  target_link_options(fuzz_frame_decoder PRIVATE -fsanitize=fuzzer)
else()
  add_executable(fuzz_frame_decoder
    ${CMAKE_CURRENT_LIST_DIR}/FrameFuzzTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameFuzzDriver.cpp)
endif()
target_link_libraries(fuzz_frame_decoder PRIVATE device)
