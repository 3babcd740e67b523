# The standard-library and Qt headers that nearly every translation unit
# includes are compiled once into a precompiled header that all libraries
# share, and once more with GoogleTest for all test binaries. Sharing works
# because every target compiles with the same options.
if(KELMO_PCH AND NOT TARGET kelmo_pch)
  add_library(kelmo_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/KelmoPch.cpp)
  target_link_libraries(kelmo_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(kelmo_pch PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/KelmoPch.h>")
endif()

# The lower libraries include few Qt headers per file; for them loading the
# large precompiled header costs more than it saves.
set(KELMO_PCH_SKIP platform modules data)

# kelmo_precompile(<target> [TEST])
function(kelmo_precompile target)
  if(NOT KELMO_PCH OR target IN_LIST KELMO_PCH_SKIP)
    return()
  endif()
  if(ARGN STREQUAL "TEST")
    if(NOT TARGET kelmo_test_pch)
      add_library(kelmo_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/KelmoPch.cpp)
      target_link_libraries(kelmo_test_pch PRIVATE Qt6::Widgets GTest::gtest)
      target_precompile_headers(kelmo_test_pch PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/KelmoPch.h>"
        "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h>>")
    endif()
    target_precompile_headers(${target} REUSE_FROM kelmo_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM kelmo_pch)
  endif()
endfunction()

# kelmo_unity(<target>)
function(kelmo_unity target)
  if(KELMO_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELMO_UNITY_BATCH})
  endif()
endfunction()

# kelmo_library(<name> SOURCES ... LINKS ...)
# Every folder of the system is one static library; its public include root is
# the source tree's top, so headers are included as "folder/Header.h".
function(kelmo_library name)
  cmake_parse_arguments(KL "" "" "SOURCES;LINKS" ${ARGN})
  if(KL_SOURCES)
    add_library(${name} STATIC ${KL_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${KL_LINKS})
    kelmo_precompile(${name})
    kelmo_unity(${name})
  else()
    # A folder whose code is still to come: an interface library keeps the
    # links between the folders visible.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${KL_LINKS})
  endif()
endfunction()

# kelmo_test(<name> SOURCES ... LINKS ...)
# A GoogleTest binary with the shared test main (offscreen Qt, no
# QApplication while tests are only listed).
function(kelmo_test name)
  cmake_parse_arguments(KT "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${KT_SOURCES})
  target_link_libraries(${name} PRIVATE ${KT_LINKS} kelmo_testmain GTest::gtest GTest::gmock)
  kelmo_precompile(${name} TEST)
  if(KELMO_TEST_OPTIMIZE)
    target_compile_options(${name} PRIVATE ${KELMO_TEST_OPTIMIZE})
  endif()
  kelmo_unity(${name})
  kelmo_suite_tests(${name})
endfunction()

# kelmo_suite_tests(<target>)
# One CTest entry per test suite of the GoogleTest binary <target>, listed
# when the binary is linked (cmake/KelmoSuiteTests.cmake). Until it is built,
# a placeholder entry fails and says so.
#
# KELMO_SUITE_PROCESSES, set before, lists suites whose tests wait on device
# lines as Suite=N: each such entry runs its tests in N processes of the
# binary at the same time (tests/support/TestProcesses.h).
#
# KELMO_SWEEP_SUITES, set before, names the suites that walk a whole class of
# cases (every byte of a conversation spoiled, every request lost, a save cut
# short at every step): their entries get the label sweep, so that
# `ctest -LE 'bench|fuzz|sweep'` is the quick loop after a change while a
# full run still runs them.
function(kelmo_suite_tests target)
  set(_suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  string(REPLACE ";" "|" _processes "${KELMO_SUITE_PROCESSES}")
  string(REPLACE ";" "|" _sweeps "${KELMO_SWEEP_SUITES}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D EXECUTABLE=$<TARGET_FILE:${target}>
      -D CTEST_FILE=${_suites}
      -D "ENVIRONMENT=QT_QPA_PLATFORM=offscreen|LC_ALL=C.UTF-8"
      -D "PROCESSES=${_processes}"
      -D "SWEEPS=${_sweeps}"
      -P ${PROJECT_SOURCE_DIR}/cmake/KelmoSuiteTests.cmake
    BYPRODUCTS ${_suites}
    VERBATIM)
  file(WRITE ${_include}
    "if(EXISTS \"${_suites}\")\n"
    "  include(\"${_suites}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# kelmo_folder_tests(<library>)
# The test binary test_<library> of one folder: every *.cmake file beside
# the calling CMakeLists.txt lists an area's test sources by appending to
# TEST_SOURCES.
function(kelmo_folder_tests lib)
  set(TEST_SOURCES)
  file(GLOB _area_lists ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_list ${_area_lists})
    include(${_list})
  endforeach()
  if(TEST_SOURCES)
    kelmo_test(test_${lib} SOURCES ${TEST_SOURCES} LINKS ${lib})
  endif()
endfunction()

# kelmo_display_tests(<target> <filter>)
# The cases of the GoogleTest binary <target> matching <filter> once more
# under a virtual X server with the xcb platform: what only a display runs
# (a drag of Qt, with the window system's drag protocol). The same cases skip
# in the offscreen run of their suites.
function(kelmo_display_tests target filter)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME ${target}_display
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${target}_display PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;LC_ALL=C.UTF-8" RESOURCE_LOCK xvfb)
  endif()
endfunction()

# kelmo_screen_tests(<target> <filter> <WIDTHxHEIGHT>...)
# The cases of the GoogleTest binary <target> matching <filter> once more for
# each screen size given, on an offscreen screen of that size (the test main
# reads KELMO_TEST_SCREEN): windows and captions on a laptop's small screen.
function(kelmo_screen_tests target filter)
  foreach(size ${ARGN})
    add_test(NAME ${target}_screen${size}
      COMMAND $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${target}_screen${size} PROPERTIES ENVIRONMENT "KELMO_TEST_SCREEN=${size}")
  endforeach()
endfunction()

# kelmo_scale_tests(<target> <filter> <WIDTHxHEIGHT> <scale>)
# The cases of the GoogleTest binary <target> matching <filter> once more on
# an offscreen screen of that size at a screen scale (QT_SCALE_FACTOR): what
# lines up in the window's pixels must line up when every pixel is drawn
# larger.
function(kelmo_scale_tests target filter size scale)
  add_test(NAME ${target}_scale${scale}
    COMMAND $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${target}_scale${scale} PROPERTIES
    ENVIRONMENT "KELMO_TEST_SCREEN=${size};QT_SCALE_FACTOR=${scale};LC_ALL=C.UTF-8")
endfunction()
