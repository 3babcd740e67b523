#pragma once
// Texts of the report sheets that the text table has no line for, and the
// system's reason for a failure (platform/SystemReason.h).
#include "platform/SystemReason.h"

#include <string>

// The reason of the last failed call (GetLastOSError) on a line of its own,
// in the interface's language, to stand behind a message; empty when no
// failure is recorded.
std::string ReasonLine();
// A message of the report sheets that the text table has no line for:
// German for the German interface, English for every other.
std::string LanguageText(const char* german, const char* english);
