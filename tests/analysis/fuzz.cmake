# The filter and step readers take texts from the settings store: any text
# reads or is refused, never a crash. kelmo_fuzz comes with the data tests.
kelmo_fuzz(fuzz_filter_step FilterStepFuzz.cpp filter_step analysis)
