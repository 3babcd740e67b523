#pragma once
// Small text rules shared by the parameter set and its parameters.
#include <string>

// The text without blanks and control characters at either end, as numbers
// and masks of catalogue items and values of parameter-file lines are read.
inline std::string TrimmedText(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

// A calibration-set name the ".hex" file beside a parameter file may carry:
// a plain file name, never a way into another folder. "?" is what a missing
// key of a parameter file reads as.
inline bool IsPlainSetName(const std::string& name)
{
    return !name.empty() && name != "?" && name != "." && name != ".."
           && name.find_first_of("/\\") == std::string::npos;
}
