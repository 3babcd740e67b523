#pragma once
// A device that hands out what it holds in pieces (records, data sets)
// gives the next piece once a request acknowledges the last one. When it
// does not hear that request, a request sent again without acknowledging
// brings the last piece again, perhaps with more behind it: the program
// cannot tell an unheard request from an answer lost on the line, so every
// answer to such a request is compared with the piece taken last.
#include <algorithm>
#include <vector>

// Whether answer (count items, behind more held by the device) begins with
// the piece taken last (lastCount items, lastBehind held behind it), given
// again: the same bytes, and no fewer held in all. Equal bytes whose count
// shows that the device moved on are new.
template <typename Item>
bool GivenAgain(const std::vector<Item>& last, long lastCount, long lastBehind, const std::vector<Item>& answer,
                long count, long behind)
{
    return lastCount > 0 && count >= lastCount && count + behind >= lastCount + lastBehind
           && answer.size() >= last.size() && std::equal(last.begin(), last.end(), answer.begin());
}
