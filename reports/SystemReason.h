#pragma once
// The system's reason for a failed file or folder call, as the report
// sheets tell it to the user: in the language of the interface.
#include <string>

// The reason of error number code (errno) in German or English, ending with
// CR LF; empty for 0.
std::string SystemReasonText(int code, bool german);
// The reason of the last failed call (GetLastOSError) on a line of its own,
// in the interface's language, to stand behind a message; empty when no
// failure is recorded.
std::string ReasonLine();
// A message of the report sheets that the text table has no line for:
// German for the German interface, English for every other.
std::string LanguageText(const char* german, const char* english);
