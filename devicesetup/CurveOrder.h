#pragma once
// Reordering and deleting the curves of a parameter set's calibration set,
// keeping the curve selected for measuring (Para_STOFF, word 9) on the same
// curve and the curve count (word 12) in step, and sending a sensor back to
// measuring with its selected curve.
#include <string>

class CParaSet;

class CurveOrderHost {
public:
    virtual ~CurveOrderHost() = default;
    // The two-button prompt, the left button the refusing one (Escape
    // answers with it); true for the right button.
    virtual bool AskTwoButtons(const std::string& /*title*/, const std::string& /*message*/,
                               const std::string& /*left*/, const std::string& /*right*/)
    {
        return false;
    }
    virtual void ShowMessage(const std::string& /*text*/) {}
    // The set changed: enable the write buttons (into the device only for a
    // set that does not come from a file).
    virtual void EnableWriteButtons(bool /*device*/) {}
    // The curves' tree branch shows the new order; select is the curve (from
    // 1) to select and show afterwards, 0 for the branch's first child.
    virtual void RebuildCalibrationNode(CParaSet& /*set*/, int /*select*/) {}
};

// Byte addresses of the selected curve and of the curve count in the
// parameter block.
inline constexpr int StoffAddress = 18;
inline constexpr int CurveCountAddress = 24;

// Move the curve in focus one place up or down; false, and nothing changed,
// when it cannot move that way.
bool MoveCurveUp(CParaSet& set, CurveOrderHost& host);
bool MoveCurveDown(CParaSet& set, CurveOrderHost& host);
// Deletes the curve in focus after the user agreed; false when declined or
// there is no such curve.
bool DeleteFocusedCurve(CParaSet& set, CurveOrderHost& host);
// Reads the sensor's selected-curve word and sends it as setting 12. A set
// from a file, or a command that fails, shows the manual-reset message.
bool ResetSensor(CParaSet& set, CurveOrderHost& host);
