#pragma once
// The rules of a report element's options menu apart from the menu: which
// text lists a kind's items, how many of them are display options, and how
// the lines of a properties block's editor become its items.
#include "reports/ReportElement.h"

class TStringList;

// Text ids of the element editors' prompts and messages.
enum ElementMenuText : int {
    emtMaximumValue = 1222,
    emtChangeSignature = 5600,
    emtAccept = 5601,
    emtCancel = 5602,
    emtColumnCountMessage = 5603,
    emtColumnCountTitle = 5604,
    emtNewLine = 5607,
    emtEditText = 5609,
    emtEditTable = 5611,
};

// The text id of a kind's option list ('|'-separated items); 0 for a kind
// without a menu (diagrams, labels and unknown kinds).
int ElementOptionTextId(int kind);
// How many of the kind's first items are display options: item n toggles
// bit 1 << n of Parameter1.
int ElementCheckItemCount(int kind);
// A kind's name from the '#'-list of text 5521: the entry of the number of
// its lowest set bit (kind 1 the first, kind 256 the ninth); empty for 0.
std::string ElementKindName(int kind);
// The items of a properties block from its editor's "caption|value" lines:
// a line without '|' is a value without caption; lines with neither a
// caption nor a value are left out.
CTextItemVector PropertiesFromLines(const TStringList& lines);
