#pragma once
// The program's bilingual text table: every caption, label, menu entry and
// message of the main program, addressed by its text id, and the records of
// the device-parameter catalogue (ids 10000 to 19205). Texts are
// Windows-1252 and may hold CR LF, '#'-lists and blanks at either end that
// belong to the text.
//
// The position of an entry is an external interface: a language file holds
// the text of position n in its line n. Position 0 holds id 0 with empty
// texts; positions 1 to 1712 hold the entries in ascending id order (id 826
// stands twice, at 93 and 94). Positions that serve no text keep id 0 and
// empty texts so that later positions keep their line numbers; a text added
// later takes one of them, whatever its id (1808 stands at 606, 2922 at 241,
// 2923 at 276).

struct TextTableEntry {
    int Id;
    const char* German;
    const char* English;
};

inline constexpr int TextTableSize = 1713;
// Positions from here on hold the device-parameter catalogue.
inline constexpr int CatalogueFirstPosition = 1211;

extern const TextTableEntry TextTable[TextTableSize];
