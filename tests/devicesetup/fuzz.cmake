# Fuzz targets of the calibration-set file and of parameter sets built from
# parameter files (see tests/data/fuzz.cmake for how they run).
kelmo_fuzz_test(fuzz_calibration_file ${CMAKE_CURRENT_LIST_DIR}/fuzz/HexFileFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/hex_file devicesetup)
kelmo_fuzz_test(fuzz_parameter_file ${CMAKE_CURRENT_LIST_DIR}/fuzz/ParaFileFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/parameter_file devicesetup)
kelmo_fuzz_test(fuzz_curve_clipboard ${CMAKE_CURRENT_LIST_DIR}/fuzz/CurveClipboardFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus/curve_clipboard devicesetup)
