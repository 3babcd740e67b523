# The filter and step readers take texts from the settings store: any text
# reads or is refused, never a crash. kelmo_data_fuzz comes with the data tests.
kelmo_data_fuzz(fuzz_filter_step FilterStepFuzz.cpp filter_step analysis)
