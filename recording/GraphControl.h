#pragma once
// One channel panel of the diagram page: the channel's name, unit and
// statistics period as editable texts, its current value and moving mean, a
// choice of where the channel is drawn and a small chart of its own. The
// channel's curve is one line series that lives either in the main chart or
// in the panel's own chart, by the display mode:
//   0 none, 1 main chart, 2 own chart, 3 main chart and the value as text
//   on the own chart, 4 the value as text only.
// The panel's settings are the six '|' fields of the settings entry "graph"
// with the channel number: name, unit, period, mode, colour, marked value
// (0 none, 1 the current value, 2 the mean; the marked one goes into the
// series). The main window builds eight of them in channel order; they live
// as long as it does and are only laid out, shown and hidden afterwards.
//
// Ownership: the panel widgets belong to the sheet; the series belongs to
// whoever created it (the recording part), the panel only moves it between
// the main chart and its own chart.
#include "platform/FiniteStatistics.h"

#include <QObject>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class CChart;
class CChartSeries;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;
class TStringList;

class CGraphControl : public QObject {
public:
    enum : int { ModeNone = 0, ModeMainChart = 1, ModeSingleChart = 2, ModeMainAndValue = 3, ModeValue = 4 };
    enum : int { MarkedNone = 0, MarkedValueShown = 1, MarkedMean = 2 };

    // changed is called after a change with a flag that asks for the
    // settings to be written (the main window lays the page out again).
    CGraphControl(QWidget* sheet, int unused, int channel, CChart* mainChart, CChartSeries* series,
                  std::function<bool(int)> changed);
    ~CGraphControl() override;
    CGraphControl(const CGraphControl&) = delete;
    CGraphControl& operator=(const CGraphControl&) = delete;

    // The panel of channel `channel` among `shown` shown panels, at top;
    // the height used (0 when the channel is not among them). In the
    // analysis mode the panel of channel 0 maps the stored single-value
    // modes of every shown channel to chart modes first.
    int Layout(int shown, int channel, int top);
    // Hides the panel and clears its series.
    void Hide();
    // A new value v at time t (k: the ring slot of its vector): the value
    // label, the moving mean and the marked value into the series. A value
    // that is no reading (a failed one) shows "?", leaves a gap in the
    // series and stays out of the mean.
    void ShowValue(double v, double t, int k);
    // The readings of a stored series the series already shows (oldest
    // first): the value label the newest, the mean label the mean of the
    // last period of them, of all when no period is set; "??" without any.
    void ShowStoredValues(const std::vector<double>& values);
    // The alarm look of the online analysis.
    void SetAlarm(bool on);
    // Starts the moving mean afresh.
    void ResetMean();

    // Handlers of the panel's inputs (public for the tests' sake).
    void ModeChange(bool byUser);
    void EditChange(QLineEdit* edit);
    void LabelClick(QWidget* label);

    // The text the own chart shows for modes 3 and 4 (value and unit).
    const std::string& ChartText() const { return lastText_; }
    bool Alarm() const { return alarm_; }

    // The stored display mode of a settings entry (1 when not a number).
    static int StoredMode(const TStringList& entry);

    QWidget* Sheet;
    QFrame* Panel;
    int Channel;
    CChart* MainChart;
    CChartSeries* Series;
    CChart* Chart;
    std::function<bool(int)> OnChange;
    // The main window's mode (0 start, 1 record, 2 analyse, ...); unset: 0.
    std::function<int()> WindowMode;
    // The other panels, for the analysis mode's mapping by channel 0.
    std::function<CGraphControl*(int channel)> Sibling;

    QLineEdit* NameEdit;
    QLineEdit* UnitEdit;
    QLineEdit* PeriodEdit;
    QLabel* ValueLabel;
    QLabel* MeanLabel;
    QLabel* NameCaption;
    QLabel* QuantityCaption;
    QLabel* UnitCaption;
    QLabel* PeriodCaption;
    QLabel* MeanCaption;
    QLabel* ViewCaption;
    QComboBox* ModeBox;

    int MarkedValue = MarkedNone;
    // The readings the moving mean is made of.
    FiniteSum Sum;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStringList* Entry() const;
    void EnsureFields(TStringList& entry) const;
    void WriteSettings() const;
    void PlaceSeries(int mode);
    void DrawMarkedText(const std::string& text);
    void ShowMarks();
    int Period() const;
    int DimX() const;

    // The values of the calls that make up the moving mean, oldest first
    // (NaN for a failed reading). The mean keeps them itself: the
    // single-file recording fills the ring from slot 0 in every cycle, so
    // the ring's older slots do not hold this channel's earlier values.
    std::deque<double> recent_;
    // Set while code fills the inputs, so that their change is no edit.
    bool filling_ = false;
    bool alarm_ = false;
    std::string lastText_;
};
