# Fuzz targets of the report folder's readers: root.rpt with its element
# lines, and bitmap resources (kelmo_fuzz, tests/data/fuzz.cmake).
kelmo_fuzz(fuzz_report_root ${CMAKE_CURRENT_LIST_DIR}/ReportRootFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/corpus/root_rpt reports)
kelmo_fuzz(fuzz_bitmap ${CMAKE_CURRENT_LIST_DIR}/BitmapFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/corpus/bitmap reports)
