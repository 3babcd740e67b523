#pragma once
// Measuring and evaluating the probes of a parameter set's probe set with
// its device: the full sweeps of a probe and their evaluation into one
// representative sweep and a variance index, the single readings of a fast
// probe at the working point of a destination curve, the head temperature
// checked against the probe set's heater set point, and the results in the
// probe's measuring conditions and its row of the probe list.
//
// The curve-generator page owns the controls; it hands this class what the
// user chose (ProbeMeasurementChoice) and draws through ProbeMeasurementView.
// Questions go through the prompt box (the program's ControlBox unless
// another one is given). The numerics live in ProbeEvaluation.h and
// FastProbe.h; this class runs the device commands and the questions.
#include <string>
#include <vector>

class CalibrationCurveData;
class CLayer;
class CParaSet;
class TControlBox;

// What the measurement shows on the curve-generator page.
class ProbeMeasurementView {
public:
    virtual ~ProbeMeasurementView() = default;
    // The probe's sweep series (the one of its row): cleared, filled with one
    // point per frequency and activated.
    virtual void DrawProbeSweep(int row, const std::vector<int>& frequencies, const std::vector<double>& fi) = 0;
    // The sweep series of a probe just measured with full sweeps turns red.
    virtual void MarkProbeSweepMeasured(int row) = 0;
    // A cell of the probe list (columns: 0 label, 1 variance index or fast
    // result, 2 reference, 3 usable mark, 4 head temperature).
    virtual void SetProbeCell(int row, int column, const std::string& text) = 0;
    // A fast probe needs a destination curve: without one the page unchecks
    // its "fast/no sweep curve" box.
    virtual void UncheckFastProbe() = 0;
    // The evaluation table of the probe just measured.
    virtual void SetClipboardText(const std::string& text) = 0;
    // A plain message box.
    virtual void ShowMessage(const std::string& text) = 0;
    // The page rebuilt after a measurement.
    virtual void RefreshPage() = 0;
};

// The method radio buttons of the page.
enum class ProbeMethodChoice { None, FixedFrequency, Minimum, MinimumFrequency };

// What the user chose on the page for a measurement.
struct ProbeMeasurementChoice {
    // The destination curve (a curve of the set's calibration set), or null.
    const CalibrationCurveData* destination = nullptr;
    // "fast/no sweep curve" and "use existing filter".
    bool fast = false;
    bool useFilter = false;
    ProbeMethodChoice method = ProbeMethodChoice::FixedFrequency;
    // The result mode: 0 the sweep (or reading) closest to the centre, 1 the
    // average of all.
    int resultMode = 0;
};

class CProbeMeasurement {
public:
    // box null: the program's ControlBox.
    CProbeMeasurement(ProbeMeasurementView& view, TControlBox* box = nullptr);

    // Evaluates the probe in layer (row = its layer index in the probe set of
    // set), after measuring its sweeps with set's device when measure is set
    // and the set has a device. Draws the representative sweep (mode 0) or
    // the average (mode 1) into the probe's sweep series. Returns the
    // variance index, or -1 when there is no probe, nothing valid to
    // evaluate, a sweep command failed or the user cancelled. With two or
    // more sweeps per probe the prompt box asks single or multi shot first.
    double EvaluateProbe(CParaSet& set, CLayer* layer, int row, bool measure, int resultMode);

    // Measures the current probe of set's probe set (the measurement
    // button). Does nothing without a probe set or current probe, or for a
    // set read from a parameter file. False when nothing was measured (also
    // when the user declined for the head temperature).
    bool MeasureCurrentProbe(CParaSet& set, const ProbeMeasurementChoice& choice);

private:
    TControlBox* Box() const;
    ProbeMeasurementView& view_;
    TControlBox* box_;
    // The user cancelled the last measurement at its single/multi shot
    // question.
    bool cancelled_ = false;
};
