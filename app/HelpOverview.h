#pragma once
// The entry page of the help folders: "help_overview.html" in "doc_german"
// and "doc_english" below the program folder, a title and one link per help
// page, every visible text from the text table in the folder's language.
// The help pages it links to are shipped beside it.
#include <string>

class COptionen;
class TStringList;

// The lines of the page in a language (2 German, 1 English), whatever
// language the user interface shows. Texts go in as they are (Windows-1252,
// no escaping).
void BuildHelpOverview(const COptionen& settings, int language, TStringList& lines);

// Writes the page of a language into its folder below the program folder,
// replacing an older page completely. True when the page exists afterwards;
// false, without a message, when anything failed (above all a missing
// language folder).
bool WriteHelpOverview(const COptionen& settings, int language);
