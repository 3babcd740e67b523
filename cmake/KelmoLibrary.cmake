# kelmo_precompile(<target> [EXTRA header...])
# Every library and test binary compiles the shared standard-library and Qt
# headers once; test binaries add GoogleTest.
function(kelmo_precompile target)
  if(KELMO_PCH)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/KelmoPch.h>" ${ARGN})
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
  kelmo_precompile(${name} "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h>>")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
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
