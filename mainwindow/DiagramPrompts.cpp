// The diagram entries of the options menu: the number prompts for the
// points per page, the value range, the marker range and the fixed time
// range. Each prompt runs in the program-wide prompt box and may ask again
// after a refused or adjusted input; accepting stores the value and saves
// the settings. Cancel puts back what the prompt's passes changed, also a
// value adjusted by an earlier pass, so that no later save stores a value
// the user did not accept.
#include "mainwindow/MainForm.h"
#include "mainwindow/MenuEntries.h"

#include "app/Optionen.h"
#include "modules/CControlBoxForm.h"
#include "platform/Numbers.h"
#include "recording/MonitorPart.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kAcceptTextId = 1033;
constexpr int kCancelTextId = 1004;
constexpr int kOutOfRangeTextId = 1249;
constexpr int kAutoscaledTextId = 1626;
constexpr int kDeactivatedTextId = 1627;
constexpr int kUnset = COptionen::UnsetBound;

// The diagram settings a prompt may change. On cancel a prompt puts back
// only what its own passes changed, each value as it was before the first
// pass that changed it: while it waits, the user may accept another prompt,
// whose stored value must stay.
class DiagramChanges {
public:
    explicit DiagramChanges(COptionen& o) : o_(o) {}
    // Remembers the values before a pass.
    void BeforePass()
    {
        for (int i = 0; i < kInts; ++i)
            passInts_[i] = o_.*kIntFields[i];
        passHours_ = o_.FixedTimeRange;
    }
    // Notes what the pass changed.
    void AfterPass()
    {
        for (int i = 0; i < kInts; ++i)
            if (!intChanged_[i] && o_.*kIntFields[i] != passInts_[i]) {
                intChanged_[i] = true;
                oldInts_[i] = passInts_[i];
            }
        if (!hoursChanged_ && o_.FixedTimeRange != passHours_) {
            hoursChanged_ = true;
            oldHours_ = passHours_;
        }
    }
    // Puts the changed values back; false when there was none.
    bool PutBack() const
    {
        for (int i = 0; i < kInts; ++i)
            if (intChanged_[i])
                o_.*kIntFields[i] = oldInts_[i];
        if (hoursChanged_)
            o_.FixedTimeRange = oldHours_;
        return hoursChanged_ || std::find(std::begin(intChanged_), std::end(intChanged_), true) != std::end(intChanged_);
    }

private:
    static constexpr int kInts = 5;
    static constexpr int COptionen::*kIntFields[kInts] = {&COptionen::MaxPoints, &COptionen::AllRangeDown,
                                                          &COptionen::AllRangeUp, &COptionen::RangeDown,
                                                          &COptionen::RangeUp};
    COptionen& o_;
    int passInts_[kInts] = {};
    int oldInts_[kInts] = {};
    bool intChanged_[kInts] = {};
    double passHours_ = 0, oldHours_ = 0;
    bool hoursChanged_ = false;
};

std::string BoundText(int bound, int unsetTextId)
{
    return bound == kUnset ? Optionen->GetText(unsetTextId) : IntToStr(bound);
}

// A whole number from the input: a real number truncated toward zero.
bool ReadBound(const std::string& input, int& bound)
{
    double value = 0;
    int whole = 0;
    // The largest int stays free: it marks a bound not set.
    if (!TryStrToFloat(input, value) || !TruncFits(value, whole) || whole == std::numeric_limits<int>::max()
        || whole == std::numeric_limits<int>::min())
        return false;
    bound = whole;
    return true;
}

} // namespace

void TMainForm::BuildDiagramMenus()
{
    const struct {
        const char* name;
        int textId;
        void (TMainForm::*handler)();
    } entries[] = {
        {"SubMenue_DiagramPointsPerPage", 1839, &TMainForm::SubMenue_DiagramPointsPerPageClick},
        {"SubMenue_DiagramFixedTime", 1628, &TMainForm::SubMenue_DiagramFixedTimeClick},
        {"SubMenue_DiagramWertebereich_unten", 1616, &TMainForm::SubMenue_DiagramWertebereich_untenClick},
        {"SubMenue_DiagramWertebereich_oben", 1618, &TMainForm::SubMenue_DiagramWertebereich_obenClick},
        {"SubMenue_DiagramZielbereich_unten", 1620, &TMainForm::SubMenue_DiagramZielbereich_untenClick},
        {"SubMenue_DiagramZielbereich_oben", 1622, &TMainForm::SubMenue_DiagramZielbereich_obenClick},
    };
    for (const auto& e : entries) {
        QAction* entry = NewTaggedEntry(SubMenue_Diagram, nullptr, e.name, e.textId);
        const auto handler = e.handler;
        QObject::connect(entry, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
}

bool TMainForm::RunDiagramPrompt(int titleId, const std::function<std::string()>& prompt,
                                 const std::function<std::string()>& defaultText,
                                 const std::function<bool(const std::string&)>& accept)
{
    if (!ControlBox || !Optionen)
        return false;
    DiagramChanges changes(*Optionen);
    ControlBox->SetTitle(Optionen->GetText(titleId));
    ControlBox->ShowTwoButtons(Optionen->GetText(kAcceptTextId), Optionen->GetText(kCancelTextId));
    for (;;) {
        ControlBox->EnableTwoButtons(true, true);
        ControlBox->AskInput(prompt(), defaultText(), -1);
        if (ControlBox->WaitForResult() != 1) {
            // Another prompt accepted meanwhile has saved the settings with
            // this prompt's adjusted value: the store gets the values back.
            if (changes.PutBack())
                Optionen->Save(false);
            ControlBox->hide();
            return false;
        }
        changes.BeforePass();
        if (accept(ControlBox->GetInput())) {
            ControlBox->hide();
            return true;
        }
        changes.AfterPass();
    }
}

void TMainForm::SaveAndRefreshDiagram(bool refresh)
{
    Optionen->Save(false);
    if (refresh && Monitor)
        Monitor->AddDiagramValues(-1);
}

void TMainForm::SubMenue_DiagramPointsPerPageClick()
{
    bool refused = false;
    RunDiagramPrompt(
        1839, [&] { return (refused ? Optionen->GetText(kOutOfRangeTextId) : "") + Optionen->GetText(1248); },
        [] { return IntToStr(Optionen->MaxPoints); },
        [&](const std::string& input) {
            int points = -1;
            if (!TryStrToInt(input, points))
                points = -1;
            if (points < 10 || points > 10000) {
                refused = true;
                return false;
            }
            Optionen->MaxPoints = points;
            SaveAndRefreshDiagram(false);
            return true;
        });
}

void TMainForm::SubMenue_DiagramWertebereich_untenClick()
{
    RunDiagramPrompt(
        1616, [] { return Optionen->GetText(1617); },
        [] { return BoundText(Optionen->AllRangeDown, kAutoscaledTextId); },
        [this](const std::string& input) {
            int& bottom = Optionen->AllRangeDown;
            const int top = Optionen->AllRangeUp;
            if (!ReadBound(input, bottom)) {
                bottom = kUnset;
                if (!input.empty() && input != Optionen->GetText(kAutoscaledTextId))
                    return false;
            } else if (top != kUnset && bottom >= top) {
                bottom = top - 1;
                return false;
            }
            SaveAndRefreshDiagram(true);
            return true;
        });
}

void TMainForm::SubMenue_DiagramWertebereich_obenClick()
{
    RunDiagramPrompt(
        1618, [] { return Optionen->GetText(1619); },
        [] { return BoundText(Optionen->AllRangeUp, kAutoscaledTextId); },
        [this](const std::string& input) {
            int& top = Optionen->AllRangeUp;
            const int bottom = Optionen->AllRangeDown;
            if (!ReadBound(input, top)) {
                top = kUnset;
                if (!input.empty() && input != Optionen->GetText(kAutoscaledTextId))
                    return false;
            } else if (bottom != kUnset && bottom >= top) {
                top = bottom + 1;
                return false;
            }
            SaveAndRefreshDiagram(true);
            return true;
        });
}

void TMainForm::SubMenue_DiagramZielbereich_untenClick()
{
    RunDiagramPrompt(
        1620, [] { return Optionen->GetText(1621); },
        [] { return BoundText(Optionen->RangeDown, kDeactivatedTextId); },
        [this](const std::string& input) {
            int& bottom = Optionen->RangeDown;
            int& top = Optionen->RangeUp;
            if (!ReadBound(input, bottom)) {
                bottom = kUnset;
                if (!input.empty() && input != Optionen->GetText(kDeactivatedTextId))
                    return false;
                top = kUnset;
            } else if (top == kUnset || top < bottom) {
                top = bottom;
            }
            SaveAndRefreshDiagram(true);
            return true;
        });
}

void TMainForm::SubMenue_DiagramZielbereich_obenClick()
{
    RunDiagramPrompt(
        1622, [] { return Optionen->GetText(1623); },
        [] { return BoundText(Optionen->RangeUp, kDeactivatedTextId); },
        [this](const std::string& input) {
            int& top = Optionen->RangeUp;
            int& bottom = Optionen->RangeDown;
            if (!ReadBound(input, top)) {
                top = kUnset;
                if (!input.empty() && input != Optionen->GetText(kDeactivatedTextId))
                    return false;
                bottom = kUnset;
            } else if (bottom == kUnset || bottom > top) {
                bottom = top;
            }
            SaveAndRefreshDiagram(true);
            return true;
        });
}

void TMainForm::SubMenue_DiagramFixedTimeClick()
{
    RunDiagramPrompt(
        1628, [] { return Optionen->GetText(1629); },
        [] {
            const double hours = Optionen->FixedTimeRange;
            return hours != 0 ? FloatToStr(hours) : Optionen->GetText(kDeactivatedTextId);
        },
        [this](const std::string& input) {
            double hours = 0;
            if (TryStrToFloat(input, hours) && std::isfinite(hours)) {
                Optionen->FixedTimeRange = hours;
            } else {
                Optionen->FixedTimeRange = 0;
                if (!input.empty() && input != Optionen->GetText(kDeactivatedTextId))
                    return false;
            }
            SaveAndRefreshDiagram(true);
            return true;
        });
}
