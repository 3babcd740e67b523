#pragma once
// Whether the texts a user sees are shown whole: every visible label's text
// against the width it has, every tab's text against its tab, every push
// button's, check box's and radio button's text against the room beside its
// frame or indicator, every group box title against its box, every shown
// tree node's caption against its column, and every
// letter against the font that draws it (without a font package the
// offscreen platform draws boxes instead of letters).
#include <string>
#include <vector>

class QWidget;

// One line per visible label, tab, button, group box or tree node below root whose text is wider than its
// room or that reaches outside its parent, and per letter its font cannot
// draw. Empty when everything fits.
std::vector<std::string> CutTexts(const QWidget* root);

// One line per item of a visible combo box below root (or root itself) whose
// text is wider than the box's field: what the closed box shows of the
// chosen item. Empty when every item reads whole.
std::vector<std::string> CutComboItems(const QWidget* root);

// The heights in pixels of the lines of dark text a user sees in a control
// as it is drawn (the labels of a picture): each run of pixel rows that hold
// a dark pixel between columns left and right (exclusive), from the top,
// with gaps of up to three rows inside a line.
std::vector<int> DarkTextLineHeights(QWidget* control, int left, int right);
// The least height of a line of digits that reads without effort: the
// digits of an 8-pixel font. A label fitted below it is a grey smudge.
inline constexpr int kReadableDigitHeight = 6;
