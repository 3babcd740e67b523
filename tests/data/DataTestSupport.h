#pragma once
// Shared pieces of the data model's tests: scripted answers for the user
// questions the readers ask, and field builders.
#include "data/DataServices.h"
#include "data/Messfeld.h"
#include "platform/StringList.h"

#include <string>
#include <vector>

// Records messages and questions and answers the questions from a script
// (Yes once the script is used up). Installed for its lifetime.
class ScriptedServices : public DataServices {
public:
    ScriptedServices() { SetDataServices(this); }
    ~ScriptedServices() override { SetDataServices(nullptr); }

    void ShowMessage(const std::string& text) const override { messages.push_back(text); }
    bool AskYesNo(const std::string& text, const std::string& caption) const override
    {
        questions.push_back(text);
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }

    mutable std::vector<std::string> messages;
    mutable std::vector<std::string> questions;
    mutable std::vector<bool> answers;
};

inline TStringList LinesOf(const std::string& text)
{
    TStringList lines;
    lines.SetText(text);
    return lines;
}

// A consistent single-layer type-0 field: columns x rows cells over
// 1000 x 500 mm, cell (c, r) = c * 10 + r.
inline void MakeField(CMessfeld& f, int columns = 3, int rows = 2, int layers = 1)
{
    f.Init(MF_TYPE_2D, columns, rows, layers, nullptr, false);
    f.SetDimensions(1000, 500, 0, 0);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            f.Values[c][r] = c * 10 + r;
    f.SelectLayer(f.CurrentLayerIndex);
}

// A consistent type-1 field: 3 points of 4 depth steps.
inline void MakePoints(CMessfeld& f)
{
    f.Init(MF_TYPE_3D_POINTS, 3, 4, 1, nullptr, false);
    f.XRuler = {0, 100, 200};
    f.YRuler = {0, 50, 50};
    f.ZRuler = {10, 20, 30, 40};
    f.Depth = 30;
    f.ZOffset = 10;
}

// Writes a field and reads the block back into another.
inline void RoundTrip(CMessfeld& source, CMessfeld& target, int version)
{
    int lines = 0;
    const std::string text = source.WriteToText(lines);
    const TStringList list = LinesOf(text);
    target.ReadFromText(list, 0, list.Count() - 1, version);
}
