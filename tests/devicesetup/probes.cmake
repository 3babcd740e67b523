# The curve generator's cores: the live sweep's arithmetic, probe sets and
# probe files, the evaluation of probes and the building and adding of a new
# curve.
list(APPEND TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SweepMathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProbeEvaluationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NewCurveTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurveGeneratorTest.cpp)
