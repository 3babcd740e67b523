#pragma once
// The system's reason for a failure as the report sheets show it, and
// their texts that the text table has no line for (InterfaceText,
// platform/SystemReason.h).
#include "platform/SystemReason.h"

#include <string>

// The reason of the last failed call (GetLastOSError) on a line of its own,
// in the interface's language, to stand behind a message; empty when no
// failure is recorded.
std::string ReasonLine();
