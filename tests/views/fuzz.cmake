# Fuzz target of the clipboard paste, built and run like the data readers'.
kelmo_data_fuzz(fuzz_table_paste PasteFuzz.cpp paste views)
