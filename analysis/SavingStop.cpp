/*
 * Composes and shows the warning for a saving run that stopped: a fixed text and the file, then a
 * line for each non-empty group of records, with the numbers condensed by RecordList.
 */
#include "analysis/SavingStop.h"

#include "app/Optionen.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

constexpr int kStoppedTextId = 1203;
constexpr int kSavedTextId = 1205;
constexpr int kUnchangedTextId = 1206;
constexpr int kCommonScaleTextId = 1207;
constexpr int kStopCaptionTextId = 1007; // "Warning"

} // namespace

std::string RecordList(std::vector<int> records)
{
    std::sort(records.begin(), records.end());
    // unique drops only adjacent duplicates, hence the sort first; a duplicate left in would also
    // break a run below.
    records.erase(std::unique(records.begin(), records.end()), records.end());
    std::string list;
    for (size_t i = 0; i < records.size();) {
        size_t last = i;
        // Extends the run while numbers follow on: 7, 3, 4, 5, 3 becomes "3 - 5, 7".
        while (last + 1 < records.size() && records[last + 1] == records[last] + 1)
            ++last;
        if (!list.empty())
            list += ", ";
        list += IntToStr(records[i]);
        if (last > i)
            list += " - " + IntToStr(records[last]);
        i = last + 1;
    }
    return list;
}

std::string SavingStopText(const SavingStop& stop)
{
    std::string text = Optionen->GetText(kStoppedTextId) + "\r\n" + stop.File;
    // The first line written gets a blank line before it, so each call passes whether all earlier
    // groups were empty.
    const auto line = [&text](int textId, const std::vector<int>& records, bool first) {
        if (!records.empty())
            text += (first ? "\r\n\r\n" : "\r\n") + Optionen->GetText(textId) + " " + RecordList(records);
    };
    line(kSavedTextId, stop.Saved, true);
    line(kUnchangedTextId, stop.Unchanged, stop.Saved.empty());
    if (stop.CommonScaleAsked)
        line(kCommonScaleTextId, stop.CommonScale, stop.Saved.empty() && stop.Unchanged.empty());
    return text;
}

void TellSavingStop(const SavingStop& stop)
{
    MessageBox(SavingStopText(stop), Optionen->GetText(kStopCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
}
