#pragma once
// Relabelling a form in the current language. Every control that carries a
// text id in its tag (platform/Tags.h) gets the text of that id; a tag of 0
// leaves the control as the form built it. Callers relabel after changing
// the language (CTexts::SetLanguage does not relabel).
//
// By the kind of control the text sets:
//   menu action or menu, label, check box, push button, panel, group box,
//   page of a page control, tool button, radio button: the caption;
//   radio group (platform/RadioGroup.h): a '#'-list, whose first item is the
//   caption and whose further items replace the group's items in order;
//   combo box: a '#'-list of as many items as the box holds, which replace
//   its items, or of twice as many, read as pairs of item text and integer
//   value, which refill it; the selected position stays selected. Any other
//   list leaves the box alone.
// Other controls (edits, memos, grids, trees) keep their texts.
#include <string>

class QGroupBox;
class QObject;
class TextProvider;

// Relabels root (a form, a panel or a menu) and every control and menu
// action below it, in the order the form created them. Returns false when a
// list text does not fit its control (a radio group with fewer items than
// the list, a pair list whose value is no integer): relabelling stops there,
// controls handled before keep their new texts, and error says which text
// did not fit. The caller then falls back to a language that fits.
bool LocaliseControls(QObject* root, const TextProvider& texts, std::string* error = nullptr);

// The same for a group box alone: its caption and the controls inside it.
bool LocaliseChildren(QGroupBox* box, const TextProvider& texts, std::string* error = nullptr);
