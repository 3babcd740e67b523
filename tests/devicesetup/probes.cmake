# The curve generator's cores: the live sweep's arithmetic, probe sets and
# probe files, the evaluation of probes and the building and adding of a new
# curve.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SweepMathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeEvaluationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewCurveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveGeneratorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeSetTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeSimulatorTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeMeasurementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SweepSimulationTest.cpp)
# Any bytes as a probe file give probe sets in shape or a refusal.
kelmo_fuzz_test(fuzz_probe_file ${CMAKE_CURRENT_LIST_DIR}/fuzz/ProbeFileFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/probe_file devicesetup)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ProbeSetTest.cpp
  PROPERTIES COMPILE_DEFINITIONS "KELMO_PROBE_CORPUS=\"${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/probe_file\"")
