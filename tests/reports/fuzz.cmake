# Fuzz targets of the report folder's readers: root.rpt with its element
# lines, and bitmap resources (kelmo_data_fuzz, tests/data/fuzz.cmake).
kelmo_data_fuzz(fuzz_report_root ReportRootFuzz.cpp root_rpt reports)
kelmo_data_fuzz(fuzz_bitmap BitmapFuzz.cpp bitmap reports)
kelmo_data_fuzz(fuzz_jpeg JpegFuzz.cpp jpeg reports)
