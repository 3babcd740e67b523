# The number texts: a binary of their own, all of it optimised. The linker
# keeps one copy of each shared template function (std::string's among them),
# the first it meets; beside the other tests' unoptimised objects that copy
# is unoptimised, and the program's readers and writers, which the agreement
# tests run over some hundred thousand values, would call it.
kelmo_test(test_numbers
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/NumbersTest.cpp
  LINKS platform)
