#pragma once
// Judging a download behind a line that spoiled one place of its
// conversation: what it kept against the data sets the device holds, as a
// clean download of the same device gave them.
#include "device/TerminalConverter.h"
#include "tests/support/SpoiledAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace spoiled {

// What a download keeps of a field: its material and values, and with
// rawStream the device's name of the data set and no rows of a time list
// that hold the time of the import. Without it the name is left out: the
// framed downloads name every field alike, made unique when committed.
inline std::string Signature(const CMessfeld& field, bool rawStream)
{
    std::string text = (rawStream ? field.Name + "|" : std::string()) + field.Material + "#"
                       + std::to_string(field.Layers.size());
    const size_t importTimes = rawStream && field.Type == MF_TYPE_TIME_VECTOR ? 2 : 0;
    for (const auto& layer : field.Layers)
        for (const CDoubleVector& column : layer->Values) {
            text += ";";
            for (size_t r = importTimes; r < column.size(); ++r)
                text += " " + std::to_string(column[r]);
        }
    return text;
}

inline std::vector<std::string> Signatures(const CTerminalConverter& converter, bool rawStream = false)
{
    std::vector<std::string> all;
    for (const CMessfeld* field : converter.Results)
        all.push_back(Signature(*field, rawStream));
    return all;
}

// What the download made of the data sets the device holds, counted per
// fault over every place of the conversation.
struct Outcome {
    int runs = 0;
    int whole = 0;   // every data set, once, unchanged, reported as success
    int named = 0;   // failed, said so, kept only data sets read whole and named what it lost
    int changed = 0; // reported as success with values other than the device holds
    int changedTexts = 0; // reported as success with the values right but a name or material text changed
    int wrong = 0;   // anything else: a data set twice, changed or lost without a word, kept from a failure
};

// Judges one download, whose data sets have the signatures got (texts in
// front of the first '#', values behind it), against those of a clean one.
inline void Judge(const std::vector<std::string>& got, const CTerminalConverter& converter, bool succeeded,
                  const std::vector<std::string>& expected, Outcome& outcome, const std::string& where)
{
    ++outcome.runs;
    if (succeeded) {
        if (got == expected && converter.Lost.empty())
            ++outcome.whole;
        else if (got.size() == expected.size() && converter.Lost.empty()) {
            // The values behind the texts ("#") tell a changed text from a
            // changed value.
            bool sameValues = true;
            for (size_t i = 0; i < got.size(); ++i)
                sameValues = sameValues && got[i].substr(got[i].find('#')) == expected[i].substr(expected[i].find('#'));
            ++(sameValues ? outcome.changedTexts : outcome.changed);
        }
        else {
            ++outcome.wrong;
            std::string sets;
            for (const std::string& set : got)
                sets += "\n  " + set;
            ADD_FAILURE() << where << ": reported as success with " << got.size() << " of " << expected.size()
                          << " data sets" << sets;
        }
        return;
    }
    bool kept = true;
    std::vector<std::string> left = expected;
    for (const std::string& set : got) {
        auto it = std::find(left.begin(), left.end(), set);
        kept = kept && it != left.end();
        if (it != left.end())
            left.erase(it);
    }
    // A failure that kept nothing of it is said by the failure itself; one
    // that kept some data sets names the rest.
    const bool said = got.empty() || !converter.Lost.empty();
    if (kept && said)
        ++outcome.named;
    else {
        ++outcome.wrong;
        std::string sets;
        for (const std::string& set : got)
            sets += "\n  " + set;
        ADD_FAILURE() << where << ": failed keeping " << got.size() << " data sets"
                      << (kept ? "" : ", some twice or changed") << (said ? "" : ", without naming what was lost")
                      << sets;
    }
}

inline void Judge(const CTerminalConverter& converter, bool succeeded, const std::vector<std::string>& expected,
                  Outcome& outcome, const std::string& where, bool rawStream = false)
{
    Judge(Signatures(converter, rawStream), converter, succeeded, expected, outcome, where);
}

inline void Report(const char* download, const std::map<LineFault, Outcome>& outcomes)
{
    for (const auto& [fault, o] : outcomes)
        std::cout << download << ", " << spoiled::FaultName(fault) << ": " << o.runs << " places, " << o.whole
                  << " whole, " << o.named << " failed and named, " << o.changed << " values changed unseen, "
                  << o.changedTexts << " texts changed unseen, " << o.wrong << " wrong\n";
}

} // namespace spoiled
