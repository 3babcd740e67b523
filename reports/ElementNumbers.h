#pragma once
// Numbers of report files read as the program reads every number: a real
// in the user's number format (either '.' or ',' accepted), truncated toward
// zero. Values that do not fit an int are refused, never converted with
// undefined results.
#include <string_view>

// False (value unchanged) when the text is no number or out of range.
bool TruncatedNumber(std::string_view text, int& value);
// An integer field: the number, or fallback when the text is none.
int IntegerField(std::string_view text, int fallback);
// x truncated toward zero and held to the int range; NaN gives 0.
int TruncToInt(double x);
