// The colour profile editor's value range, the distribution of thresholds
// over it and the animation that sweeps the detail range through it.
#include "views/FarbOptionForm.h"
#include "views/ThresholdDistribution.h"

#include "data/FarbProfil.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <cmath>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Turns a value range and a detail within it into the thresholds of the profile's entries. The
// detail's centre and width are held in scaled units; dividing by Scale gives values. Typed range
// ends, scroll bars, distribution buttons and animation ticks change the range, the detail or the
// mode, then lead to DistributeThresholds, which writes the profile and redraws the colour bar.
// RangeSource decides there whether the typed ends count (1) or the range is set up anew from the
// measured values (0). The animation keeps its state between ticks in AnimationStep, AnimationLow
// and AnimationHigh, a step of 0 meaning that no sweep is under way.
constexpr int kAnimationStartTextId = 837;
constexpr int kAnimatedToPoolTextId = 840;
constexpr int kAnimationOffTrialTextId = 831;
constexpr int kAnimationOffSaveTextId = 834;

void RelabelButton(QPushButton* button, int textId)
{
    SetTag(button, textId);
    SetCaption(button, GetText(textId));
}

} // namespace

void TFarbOptionForm::SetRange(double low, double high)
{
    // The upper end alone picks format and scale. The order matters: Detail is counted in units of
    // Scale, and BarStep is derived from Detail.
    const RangeScale range = RangeScaleFor(high);
    ValueFormat = range.Format;
    Scale = range.Scale;
    Detail = DetailUnitsFor(low, high, Scale);
    BarStep = DetailBarStep(Detail);
    ShowDetailBars();
    SetText(fromValue, FloatToStr(low));
    SetText(toValue, FloatToStr(high));
    ShowDetailLabels();
}

void TFarbOptionForm::ShowDetailBars()
{
    const DetailScrollBars bars = DetailScrollBarsFor(Detail, BarStep);
    // Qt signals value changes made by code too, so the flag marks these as the form's own. Each
    // range is set before its value, as a scroll bar clamps a value to the range it has at that
    // moment.
    settingBars_ = true;
    Bereichsmitte->setRange(bars.CentreMin, bars.CentreMax);
    Bereichsmitte->setValue(bars.CentrePosition);
    Bereichsgroesse->setRange(bars.SizeMin, bars.SizeMax);
    Bereichsgroesse->setValue(bars.SizePosition);
    settingBars_ = false;
}

void TFarbOptionForm::ShowDetailLabels()
{
    SetCaption(BereichsmitteValue, FormatFloatLabel(ValueFormat, Detail.CentrePosition / Scale));
    // The label shows half the width, hence the 2: with Scale 100, a SizePosition of 500 reads as
    // +/- 2.5.
    SetCaption(BereichsgroesseValue, "+/- " + FormatFloatLabel(ValueFormat, Detail.SizePosition / (2.0 * Scale)));
}

void TFarbOptionForm::MoveDetailCentre(double centre)
{
    Detail.CentrePosition = centre;
    ShowDetailBars();
}

void TFarbOptionForm::ReadFromTo(double& low, double& high) const
{
    // One unreadable text discards both, so a typed end is never paired with a threshold. With a
    // single entry the upper end becomes 0.
    if (!TryStrToFloat(GetText(fromValue), low) || !TryStrToFloat(GetText(toValue), high)) {
        low = FirstThreshold();
        high = LastIndex() >= 1 ? Threshold(LastIndex()) : 0.0;
    }
}

void TFarbOptionForm::fromToValuesChanged(QObject* sender)
{
    // The sender is tested only for null. Non-null means that the range itself changed, which
    // rebuilds scale and detail; null means that only the detail moved, and SetRange here would
    // throw that move away.
    if (sender) {
        FirstMarker = 0;
        LastMarker = LastIndex();
        double low = 0, high = 0;
        ReadFromTo(low, high);
        ClampRangeEnds(low, high);
        SetRange(low, high);
    }
    ShowDetailLabels();
    Bereichsmitte->update();
    Bereichsgroesse->update();
    fromToButton->setChecked(true);
    // Must precede the distribution: with source 0 it would call SetRange and reset the detail
    // just chosen.
    RangeSource = 1;
    DistributeThresholds();
}

void TFarbOptionForm::BereichsmitteScroll()
{
    Detail.CentrePosition = BarToUnits(Bereichsmitte->value(), Bereichsmitte->minimum(), Bereichsmitte->maximum(),
                                       Detail.CentreMin, Detail.CentreMax, BarStep);
    const double centre = Detail.CentrePosition;
    // The detail narrows as its centre nears an end of the travel, down to SizeMin at the end
    // itself. With a travel of 50 to 950, SizeMin 100 and the centre at 150, room is 2 * 100 + 100
    // = 300. A smaller width is kept.
    const double room = 2 * std::min(centre - Detail.CentreMin, Detail.CentreMax - centre) + Detail.SizeMin;
    Detail.SizePosition = std::min(Detail.SizePosition, room);
    ShowDetailBars();
    fromToValuesChanged(nullptr);
}

void TFarbOptionForm::BereichsgroesseScroll()
{
    Detail.SizePosition = BarToUnits(Bereichsgroesse->value(), Bereichsgroesse->minimum(),
                                     Bereichsgroesse->maximum(), Detail.SizeMin, Detail.SizeMax, BarStep);
    // The centre may go past its travel by the 5 % margin that SetRange cut
    // off at each end, one eighteenth of the travel.
    const double margin = std::trunc((Detail.CentreMax - Detail.CentreMin) / 18.0);
    const double half = std::trunc(Detail.SizePosition / 2);
    const double centre = Detail.CentrePosition;
    // Here the width wins and the centre gives way. With a travel of 50 to 950 the margin is 50; a
    // width of 400 around 900 would reach 1100, past 1000, so the centre moves to 800.
    if (centre + half > Detail.CentreMax + margin)
        Detail.CentrePosition = Detail.CentreMax + margin - half;
    else if (centre - half < Detail.CentreMin - margin)
        Detail.CentrePosition = Detail.CentreMin - margin + half;
    ShowDetailBars();
    fromToValuesChanged(nullptr);
}

namespace {

// A distribution button: down sets its mode (and the others go up), up
// leaves no mode.
bool PressDistribution(QToolButton* pressed, std::initializer_list<QToolButton*> others, int mode, int& current)
{
    // Releasing the button only clears the mode; false tells the caller to leave the thresholds as
    // they are.
    if (!pressed->isChecked()) {
        current = 0;
        return false;
    }
    for (QToolButton* other : others)
        other->setChecked(false);
    current = mode;
    return true;
}

} // namespace

void TFarbOptionForm::linarButtonClick()
{
    if (PressDistribution(linarButton, {exact4bigButton, exact4smalButton}, kDistributeEven, DistributionMode))
        DistributeThresholds();
}

void TFarbOptionForm::exact4bigButtonClick()
{
    if (PressDistribution(exact4bigButton, {linarButton, exact4smalButton}, kDistributeDenseLarge, DistributionMode))
        DistributeThresholds();
}

void TFarbOptionForm::exact4smalButtonClick()
{
    if (PressDistribution(exact4smalButton, {linarButton, exact4bigButton}, kDistributeDenseSmall, DistributionMode))
        DistributeThresholds();
}

void TFarbOptionForm::MesswertButtonClick()
{
    // A second click would otherwise lift the button while its source stays in force.
    MesswertButton->setChecked(true);
    RangeSource = 0;
    DistributeThresholds();
}

void TFarbOptionForm::DistributeThresholds()
{
    if (!Profile)
        return;
    const int n = LastIndex();
    double low = 0, high = 0;
    if (RangeSource == 1) {
        ReadFromTo(low, high);
    } else {
        // Both measured ends being 0 counts as no measurement, and the present thresholds supply
        // the range.
        if (MinValue != 0 || MaxValue != 0) {
            low = MinValue;
            high = MaxValue;
        } else {
            low = FirstThreshold();
            high = n >= 1 ? Threshold(n) : 0.0;
        }
        // Replaces Detail and Scale, so it has to come before the detail's ends are computed from
        // them.
        SetRange(low, high);
    }
    // Half the width to either side, back in values: centre 500, width 200 and Scale 100 give 4 to
    // 6.
    double detailLow = (Detail.CentrePosition - Detail.SizePosition * 0.5) / Scale;
    double detailHigh = (Detail.CentrePosition + Detail.SizePosition * 0.5) / Scale;
    // The detail's units stop at the largest real: a range whose ends go
    // beyond it in units has the whole range as its detail.
    if (!std::isfinite(low * Scale) || !std::isfinite(high * Scale)) {
        detailLow = low;
        detailHigh = high;
    }
    const std::vector<double> t = DistributeThresholdValues(n, low, high, detailLow, detailHigh, DistributionMode);
    // Rounded as the last threshold is shown.
    const RangeScale shown = RangeScaleFor(n >= 1 ? t[static_cast<size_t>(n)] : 0.0);
    ValueFormat = shown.Format;
    Scale = shown.Scale;
    // The first threshold is stored unrounded; the others are rounded to the display format.
    Profile->Entries[0].Threshold = t[0];
    for (int k = 1; k <= n; ++k)
        Profile->Entries[static_cast<size_t>(k)].Threshold = RoundToPattern(ValueFormat, t[static_cast<size_t>(k)]);
    // The search array must follow the moved thresholds, or the map and the
    // legend would colour by the old ones.
    Profile->RebuildThresholds();

    FirstMarker = 0;
    LastMarker = n;
    ProfilSpeichern->setEnabled(!CB_animate->isChecked());
    Changed = true;
    DrawColorBar();
    Button_tempAnwenden->setEnabled(true);
}

void TFarbOptionForm::CB_animateClick()
{
    if (CB_animate->isChecked()) {
        Button_tempAnwenden->setEnabled(true);
        RelabelButton(Button_tempAnwenden, kAnimationStartTextId);
        RelabelButton(ProfilSpeichern, kAnimatedToPoolTextId);
        ProfilSpeichern->show();
        std::string from, to;
        if (AnimationPresetRange(MaxValue, from, to)) {
            SetText(fromValue, from);
            SetText(toValue, to);
            // The button serves as a non-null sender, so that the preset texts are read as a new
            // range.
            fromToValuesChanged(fromToButton);
        }
    } else {
        fromValue->setEnabled(true);
        toValue->setEnabled(true);
        RelabelButton(Button_tempAnwenden, ChangeCallback || ActiveIndex ? kAnimationOffTrialTextId : kAnimationOffSaveTextId);
        ProfilSpeichern->hide();
    }
    ProfilSpeichern->setEnabled(false);
}

void TFarbOptionForm::EndAnimation(double centre)
{
    MoveDetailCentre(centre);
    fromToValuesChanged(nullptr);
    RelabelButton(Button_tempAnwenden, kAnimationStartTextId);
    AnimationStep = 0;
    // Comes after the redistribution, which disables ProfilSpeichern while CB_animate is checked.
    for (QWidget* control : {static_cast<QWidget*>(fromValue), static_cast<QWidget*>(toValue),
                             static_cast<QWidget*>(CB_animate), static_cast<QWidget*>(ProfilSpeichern)})
        control->setEnabled(true);
}

void TFarbOptionForm::AnimateTimerTimer()
{
    // Each tick rearms the timer only if the sweep goes on, so reaching an end needs no further
    // stop.
    AnimateTimer->stop();
    const double centre = Detail.CentrePosition;
    const double half = std::trunc(Detail.SizePosition / 2);
    // A sweep that lands exactly on an end gets a new step on this tick and turns round.
    if (AnimationStep != 0 && (centre == AnimationHigh - half || centre == AnimationLow + half))
        AnimationStep = 0;
    if (AnimationStep == 0) {
        // Texts that are no numbers sweep the range of the thresholds, as a
        // distribution would take it.
        double from = 0, to = 0;
        ReadFromTo(from, to);
        AnimationLow = from * Scale;
        AnimationHigh = to * Scale;
        // A hundredth of the centre's travel, in whole units: 0 to 1000 with half 50 gives 900 *
        // 0.01 = 9. The range is read only here, so a running sweep keeps its ends.
        AnimationStep = std::trunc(((AnimationHigh - half) - (AnimationLow + half)) * 0.01);
        // Towards the farther end.
        if (centre - AnimationLow > AnimationHigh - centre)
            AnimationStep = -AnimationStep;
    }
    const double next = centre + AnimationStep;
    // A step beyond the end is not taken: the centre stops at the end and the sweep is over.
    if (next > AnimationHigh - half) {
        EndAnimation(std::trunc(AnimationHigh - half));
    } else if (next >= AnimationLow + half) {
        MoveDetailCentre(next);
        fromToValuesChanged(nullptr);
        TryProfile();
        // The trial disables its button, which is "Stop" now: the user has
        // to be able to end the sweep.
        Button_tempAnwenden->setEnabled(true);
        for (QWidget* control : {static_cast<QWidget*>(fromValue), static_cast<QWidget*>(toValue),
                                 static_cast<QWidget*>(CB_animate), static_cast<QWidget*>(ProfilSpeichern)})
            control->setEnabled(false);
        AnimateTimer->start();
    } else {
        EndAnimation(std::trunc(AnimationLow + half));
    }
}
