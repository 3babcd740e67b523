#pragma once
// A scroll area whose page follows the focus: the control inside its page
// that takes the focus is scrolled into view however the focus came (the Tab
// key from outside the area, a click, the program), not only by the Tab key
// within the page as the scroll area does on its own. Pages larger than the
// room their window or sheet leaves so keep every control within reach of
// the keys.
class QScrollArea;

// For as long as scroll lives; its page may be set before or after.
void ScrollFollowsFocus(QScrollArea* scroll);
