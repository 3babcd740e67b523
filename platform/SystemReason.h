#pragma once
// The system's reason for a failed file, folder or port call as the program
// tells it to the user: in the language of the interface (German or
// English), whatever language the system's own messages speak. The text
// lookup above this layer tells which language the interface speaks
// (modules/TextLookup.h installs the query with its text table).
#include <string>

// The reason of error number code (errno) in German or English, ending with
// CR LF; empty for 0 and for a number the system knows no message for.
std::string SystemReasonText(int code, bool german);

// The reason of code in the interface's language (or in German or
// English, where no language is known yet), without the line end, to stand
// behind a path and a colon.
std::string SystemReasonPhrase(int code);
std::string SystemReasonPhrase(int code, bool german);

// The question "does the interface speak German?"; nullptr (the start)
// answers English.
void SetGermanInterfaceQuery(bool (*query)());
bool GermanInterface();

// The one choice of language for every text the program makes itself (a
// text the text table does not hold): German where the interface speaks
// German (German and the default language), English otherwise (English and
// a language file, whose language no built-in text knows; Qt's own texts
// follow the same rule).
std::string InterfaceText(const std::string& german, const std::string& english);
