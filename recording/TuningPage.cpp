#include "recording/TuningPage.h"

#include "device/ComPortQEL2.h"
#include "device/ProtocolQEL2.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/Cp1252.h"

#include <QLabel>
#include <QWidget>

namespace {
constexpr int kTuningPeriodSetting = 6;
constexpr int kTuningPeriodMax = 255;
constexpr int kTuningPeriodRow = 2;
constexpr int kTuningValueColumn = 2;
} // namespace

void CPortTuningDevice::SetPeerId(int id)
{
    if (port_.Codec)
        port_.Codec->SetPeerId(static_cast<uint8_t>(id));
}

bool CPortTuningDevice::ReadSetting(int& error, int index, uint16_t& value)
{
    return port_.ReadSetting(error, index, value);
}

bool CPortTuningDevice::WriteSetting(int& error, int index, int value)
{
    return port_.WriteSetting(error, index, value);
}

CTuningPage::CTuningPage(const TuningControls& controls, CTuningDevice& device, std::function<TuningSettings()> current)
    : controls_(controls), device_(device), current_(std::move(current))
{
}

double CTuningPage::Velocity(int rasterX, int period)
{
    return period > 0 ? rasterX * 6.0 / period : 0.0;
}

int CTuningPage::PeriodOf(uint16_t setting6)
{
    return setting6 < 256 ? 1 : setting6 >> 8;
}

bool CTuningPage::SingleSensor2D() const
{
    return settings_.SensorIdFirst == settings_.SensorIdLast && settings_.SensorIdLast < 16
           && settings_.Geometry.Visualisation == 1;
}

bool CTuningPage::FillTuningList(const TuningSettings& settings)
{
    settings_ = settings;
    controls_.Group->setVisible(false);
    controls_.Group->setEnabled(false);
    if (settings.SensorIdFirst != settings.SensorIdLast || settings.SensorIdLast >= 16)
        return false;
    device_.SetPeerId(settings.SensorIdFirst);
    int error = 0;
    uint16_t method = 0;
    if (!device_.ReadSetting(error, 0, method) || settings.Geometry.Visualisation != 1 || settings.MonitorTrigger != 1
        || method != 2)
        return false;
    TStringGrid& list = *controls_.List;
    list.SetRowCount(4);
    list.SetColCount(6);
    const std::string row1[] = {"1", "", std::to_string(settings.Geometry.RasterX), "-", "-", ""};
    for (int k = 0; k < 6; ++k)
        list.SetCell(k, 1, row1[k]);
    list.SetCell(0, kTuningPeriodRow, "2");
    filledPeriod_ = -1;
    WriteCaptions();
    uint16_t setting6 = 0;
    if (!device_.ReadSetting(error, kTuningPeriodSetting, setting6))
        return false;
    const int period = PeriodOf(setting6);
    filledPeriod_ = period;
    list.SetCell(kTuningValueColumn, kTuningPeriodRow, std::to_string(period));
    list.SetCell(3, kTuningPeriodRow, "1");
    list.SetCell(4, kTuningPeriodRow, "255");
    // The bar's range and position show the period read; they change nothing.
    const auto change = controls_.Value->OnChange;
    controls_.Value->OnChange = nullptr;
    controls_.Value->SetMin(1);
    controls_.Value->SetMax(kTuningPeriodMax);
    controls_.Value->SetPosition(256 - period);
    controls_.Value->OnChange = change;
    const int x = settings.Geometry.RasterX;
    const std::string row3[] = {"3", "", FormatFloat("0.##", Velocity(x, period)),
                                FormatFloat("0.##", Velocity(x, kTuningPeriodMax)), FormatFloat("0.##", Velocity(x, 1)),
                                "ja"};
    for (int k = 0; k < 6; ++k)
        list.SetCell(k, 3, row3[k]);
    WriteCaptions();
    controls_.ValueLabel->setText(
        AnsiToQString(FormatFloat("0.#", Velocity(x, 256 - controls_.Value->Position()))));
    controls_.Group->setVisible(true);
    controls_.Group->setEnabled(true);
    return false;
}

void CTuningPage::WriteCaptions()
{
    // The header, the names and the notes of the rows filled so far; the
    // values stay.
    TStringGrid& list = *controls_.List;
    for (int k = 0; k < 6; ++k)
        list.SetCell(k, 0, GetText(1576 + k));
    list.SetCell(1, 1, GetText(1582));
    list.SetCell(5, 1, GetText(1583));
    list.SetCell(1, kTuningPeriodRow, GetText(1584));
    if (filledPeriod_ < 0)
        return;
    list.SetCell(5, kTuningPeriodRow, GetText(1585));
    list.SetCell(1, 3, GetText(1586));
    controls_.NameLabel->setText(AnsiToQString(list.Cell(1, 3)));
}

void CTuningPage::LanguageChanged()
{
    if (controls_.List->RowCount() >= 4 && !controls_.List->Cell(0, kTuningPeriodRow).empty())
        WriteCaptions();
}

void CTuningPage::TrackBarChanged()
{
    if (!SingleSensor2D())
        return;
    const int period = 256 - controls_.Value->Position();
    const std::string velocity = FormatFloat("0.##", Velocity(settings_.Geometry.RasterX, period));
    controls_.ValueLabel->setText(AnsiToQString(velocity));
    controls_.List->SetCell(kTuningValueColumn, kTuningPeriodRow, std::to_string(period));
    controls_.List->SetCell(kTuningValueColumn, 3, velocity);
}

bool CTuningPage::ReadTuningChanges()
{
    if (controls_.Group->isHidden() || !SingleSensor2D() || controls_.List->isHidden() || filledPeriod_ < 0)
        return false;
    // The list was read from one sensor, the port now addresses the one the
    // monitor's settings name: after those changed (another sensor id, the
    // stream trigger, another view) a period changed in the list was meant
    // for another sensor. The list shows the sensor now configured instead.
    if (current_) {
        const TuningSettings now = current_();
        if (now.SensorIdFirst != settings_.SensorIdFirst || now.SensorIdLast != settings_.SensorIdLast
            || now.MonitorTrigger != settings_.MonitorTrigger
            || now.Geometry.Visualisation != settings_.Geometry.Visualisation
            || now.Geometry.RasterX != settings_.Geometry.RasterX) {
            // Filled again as at a connect, but a group disabled while a
            // recording starts stays disabled.
            const bool enabled = controls_.Group->isEnabled();
            FillTuningList(now);
            controls_.Group->setEnabled(enabled && controls_.Group->isEnabled());
            return false;
        }
    }
    const std::string cell = controls_.List->Cell(kTuningValueColumn, kTuningPeriodRow);
    if (cell == std::to_string(filledPeriod_))
        return false;
    int period = 0;
    if (!TryStrToInt(cell, period) || period < 1 || period > kTuningPeriodMax)
        return false;
    int error = 0;
    uint16_t setting6 = 0;
    if (!device_.ReadSetting(error, kTuningPeriodSetting, setting6))
        return false;
    return device_.WriteSetting(error, kTuningPeriodSetting, (setting6 & 0xFF) + period * 256);
}
