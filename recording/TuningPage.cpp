/*
 * Lets the user tune the measurement period of one sensor through a grid and a track bar, which
 * show it as a number and as a velocity. FillTuningList checks the monitor settings, reads
 * settings 0 and 6 from the device and fills the grid, or shows why tuning is not possible. Moving
 * the bar then changes just the grid and the label; ReadTuningChanges later compares the period
 * cell with the period read and writes a changed one to the sensor. These steps share the settings
 * and period kept from the last fill, so the fill must come first.
 */
#include "recording/TuningPage.h"

#include "device/ComPortQEL2.h"
#include "device/ProtocolQEL2.h"
#include "device/RepeatedRead.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "platform/SystemReason.h"
#include "platform/TrackBar.h"
#include "platform/Cp1252.h"
#include "recording/BroadcastPolls.h"

#include <QLabel>
#include <QWidget>

namespace {
constexpr int kTuningPeriodSetting = 6;
// The period occupies the upper byte of setting 6, which limits it to 255. The mirrored bar
// position, 256 - period, depends on this limit as well.
constexpr int kTuningPeriodMax = 255;
// Grid row 0 is the header, row 1 the raster, row 2 the period and row 3 the velocity that follows
// from it.
constexpr int kTuningPeriodRow = 2;
constexpr int kTuningValueColumn = 2;
constexpr int kTriggerItemsTextId = 1523;
constexpr int kViewItemsTextId = 1561;
} // namespace

void CPortTuningDevice::SetPeerId(int id)
{
    // Without a codec the id is dropped, not kept for later.
    if (port_.Codec)
        port_.Codec->SetPeerId(static_cast<uint8_t>(id));
}

bool CPortTuningDevice::ReadSetting(int& error, int index, uint16_t& value)
{
    // Asked again as often as a polled sensor while the answer is lost or
    // spoiled on the line.
    return RepeatRead(port_, CComPortQEL2::LineAttempts, error,
                      [&](int& e) { return port_.ReadSetting(e, index, value); });
}

bool CPortTuningDevice::WriteSetting(int& error, int index, int value)
{
    // Not repeated here as the read is: the first result is the caller's.
    return port_.WriteSetting(error, index, value);
}

CTuningPage::CTuningPage(const TuningControls& controls, CTuningDevice& device, std::function<TuningSettings()> current)
    : controls_(controls), device_(device), current_(std::move(current))
{
}

double CTuningPage::Velocity(int rasterX, int period)
{
    // A raster of 10 and a period of 4 give 10 * 6.0 / 4 = 15. A larger period means a lower
    // velocity; a period of zero or less gives 0 instead of a division by zero.
    return period > 0 ? rasterX * 6.0 / period : 0.0;
}

int CTuningPage::PeriodOf(uint16_t setting6)
{
    // The upper byte is the period: 0x0503 gives 5. With an empty upper byte, as in 0x0003, the
    // result is 1, so callers get 1 to 255 and can divide by it.
    return setting6 < 256 ? 1 : setting6 >> 8;
}

bool CTuningPage::SingleSensor2D() const
{
    // Judges the settings of the last fill, not the monitor's current ones. The trigger is left
    // out here; FillTuningList checks it separately.
    return settings_.SensorIdFirst == settings_.SensorIdLast && settings_.SensorIdLast < 16
           && settings_.Geometry.Visualisation == 1;
}

bool CTuningPage::Blocked(TuningBlock block, int detail)
{
    // Block and detail are kept so that LanguageChanged can build the same reason again in another
    // language.
    block_ = block;
    blockDetail_ = detail;
    if (controls_.Reason) {
        controls_.Reason->setText(AnsiToQString(ReasonText(block, detail)));
        controls_.Reason->setVisible(block != TuningBlock::None);
    }
    // The constant false lets a failed check show its reason and leave in one return statement.
    return false;
}

void CTuningPage::ShowNoList(TuningBlock why)
{
    // The grid and the period of an earlier fill stay in place; hiding the group is what makes
    // ReadTuningChanges ignore them.
    controls_.Group->setVisible(false);
    controls_.Group->setEnabled(false);
    Blocked(why);
}

namespace {
// Item index of a '#'-separated list text.
std::string ListItem(int textId, int index)
{
    const std::string items = GetText(textId);
    size_t begin = 0;
    // Each pass moves begin behind the next '#'. For "a#b#c" and index 1, begin becomes 2 and the
    // item is "b"; an index past the last item gives an empty string.
    for (int i = 0; i < index && begin != std::string::npos; ++i) {
        begin = items.find('#', begin);
        if (begin != std::string::npos)
            ++begin;
    }
    if (begin == std::string::npos)
        return std::string();
    const size_t end = items.find('#', begin);
    return items.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}
} // namespace

std::string CTuningPage::ReasonText(TuningBlock block, int detail)
{
    // Item 1 of each list belongs to the value 1 that FillTuningList demands of trigger and
    // visualisation, so the message quotes the option by the name in the list text.
    const std::string trigger = "\"" + ListItem(kTriggerItemsTextId, 1) + "\"";
    const std::string view = "\"" + ListItem(kViewItemsTextId, 1) + "\"";
    std::string cause;
    switch (block) {
    case TuningBlock::None: return std::string();
    case TuningBlock::NotConnected:
        cause = InterfaceText("Noch nicht mit dem Sensor verbunden.", "Not connected to the sensor yet.");
        break;
    case TuningBlock::NotOneSensor:
        cause = InterfaceText("Die Sensor-IDs nennen nicht einen einzelnen Sensor unter 10 (hex).",
                              "The sensor IDs do not name one sensor below 10 (hex).");
        break;
    case TuningBlock::NotOneLayer:
        cause = InterfaceText("Die Visualisierung ist nicht " + view + ".", "The visualization is not " + view + ".");
        break;
    case TuningBlock::NotPeriodicTrigger:
        cause = InterfaceText("Die Messtriggerung ist nicht " + trigger + ".", "The trigger is not " + trigger + ".");
        break;
    // For the two unread cases detail is the error code of the read; for OtherMethod it is the
    // method number the sensor returned.
    case TuningBlock::MethodUnread:
        cause = InterfaceText("Einstellung 0 des Sensors nicht gelesen: ", "Setting 0 of the sensor not read: ")
                + GetErrorText("", detail);
        break;
    case TuningBlock::OtherMethod:
        cause = InterfaceText("Der Sensor misst mit dem Messverfahren " + std::to_string(detail) + " (Einstellung 0), nicht 2.",
                              "The sensor measures with method " + std::to_string(detail) + " (setting 0), not 2.");
        break;
    case TuningBlock::PeriodUnread:
        cause = InterfaceText("Einstellung 6 (Messperiode) des Sensors nicht gelesen: ",
                              "Setting 6 (measurement period) of the sensor not read: ")
                + GetErrorText("", detail);
        break;
    }
    // The cause is followed by the full list of conditions. A letter after \xE4 must not be a hex
    // digit, or the compiler would take it into the escape.
    return cause + "\n"
           + InterfaceText("Abgleichen l\xE4sst sich ein einzelner Sensor, wenn in den Monitor-Optionen die Sensor-IDs "
                           "von und bis dieselbe ID unter 10 (hex) nennen, die Subsensor-IDs mehr als einen Subsensor "
                           "(zum Beispiel 10 bis 13), die Messtriggerung "
                               + trigger + " und die Visualisierung " + view
                               + " gew\xE4hlt ist und der Sensor mit dem Messverfahren 2 (Einstellung 0) misst. Die "
                                 "Seite wird beim Verbinden gelesen.",
                           "A single sensor can be tuned when the monitor options name the same ID below 10 (hex) as "
                           "first and last sensor ID, more than one sub-sensor in the sub-sensor IDs (for example 10 "
                           "to 13), the trigger "
                               + trigger + " and the visualization " + view
                               + ", and the sensor measures with method 2 (setting 0). The page is read when "
                                 "connecting.");
}

bool CTuningPage::FillTuningList(const TuningSettings& settings)
{
    settings_ = settings;
    controls_.Group->setVisible(false);
    controls_.Group->setEnabled(false);
    if (settings.SensorIdFirst != settings.SensorIdLast || settings.SensorIdLast >= 16)
        return Blocked(TuningBlock::NotOneSensor);
    // The peer must be set before the reads below, since they carry no id of their own.
    device_.SetPeerId(settings.SensorIdFirst);
    int error = 0;
    uint16_t method = 0;
    // The result is judged only after the view and trigger checks, so a wrong monitor option is
    // reported ahead of a failed read.
    const bool methodRead = device_.ReadSetting(error, 0, method);
    if (settings.Geometry.Visualisation != 1)
        return Blocked(TuningBlock::NotOneLayer);
    if (settings.MonitorTrigger != 1)
        return Blocked(TuningBlock::NotPeriodicTrigger);
    if (!methodRead)
        return Blocked(TuningBlock::MethodUnread, error);
    if (method != 2)
        return Blocked(TuningBlock::OtherMethod, method);
    TStringGrid& list = *controls_.List;
    list.SetRowCount(4);
    list.SetColCount(6);
    const std::string row1[] = {"1", "", std::to_string(settings.Geometry.RasterX), "-", "-", ""};
    for (int k = 0; k < 6; ++k)
        list.SetCell(k, 1, row1[k]);
    list.SetCell(0, kTuningPeriodRow, "2");
    // No period is known until setting 6 has been read. With -1, WriteCaptions stops before the
    // row 2 note and the row 3 name, and ReadTuningChanges writes nothing if the read fails.
    filledPeriod_ = -1;
    WriteCaptions();
    uint16_t setting6 = 0;
    if (!device_.ReadSetting(error, kTuningPeriodSetting, setting6))
        return Blocked(TuningBlock::PeriodUnread, error);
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
    // The bar runs opposite to the period so that a higher position means a higher velocity:
    // period 255 sits at 1, period 1 at 255.
    controls_.Value->SetPosition(256 - period);
    controls_.Value->OnChange = change;
    const int x = settings.Geometry.RasterX;
    // Columns 3 and 4 hold the lowest and highest velocity, so the longest period comes first. For
    // a raster of 10 these are 0.24 (period 255) and 60 (period 1).
    const std::string row3[] = {"3", "", FormatFloat("0.##", Velocity(x, period)),
                                FormatFloat("0.##", Velocity(x, kTuningPeriodMax)), FormatFloat("0.##", Velocity(x, 1)),
                                "ja"};
    for (int k = 0; k < 6; ++k)
        list.SetCell(k, 3, row3[k]);
    // Needed a second time: filledPeriod_ is now set, and the loop above has just emptied the name
    // cell of row 3.
    WriteCaptions();
    controls_.ValueLabel->setText(
        AnsiToQString(FormatFloat("0.#", Velocity(x, 256 - controls_.Value->Position()))));
    controls_.Group->setVisible(true);
    controls_.Group->setEnabled(true);
    return Blocked(TuningBlock::None);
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
    // A "2" in the first cell of the period row shows that a fill got as far as the captions;
    // before that there is nothing to translate.
    if (controls_.List->RowCount() >= 4 && !controls_.List->Cell(0, kTuningPeriodRow).empty())
        WriteCaptions();
    Blocked(block_, blockDetail_);
}

void CTuningPage::TrackBarChanged()
{
    if (!SingleSensor2D())
        return;
    // Undoes the mirroring: position 252 is period 4. Nothing is sent to the sensor here; the grid
    // cell holds the choice until ReadTuningChanges picks it up.
    const int period = 256 - controls_.Value->Position();
    const std::string velocity = FormatFloat("0.##", Velocity(settings_.Geometry.RasterX, period));
    controls_.ValueLabel->setText(AnsiToQString(velocity));
    controls_.List->SetCell(kTuningValueColumn, kTuningPeriodRow, std::to_string(period));
    controls_.List->SetCell(kTuningValueColumn, 3, velocity);
}

bool CTuningPage::ReadTuningChanges()
{
    // isHidden reports an explicit hide, so a group that is merely on a page not currently shown
    // still counts.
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
            // Overwrites the period cell, so the edit meant for the earlier settings is discarded.
            FillTuningList(now);
            controls_.Group->setEnabled(enabled && controls_.Group->isEnabled());
            return false;
        }
    }
    const std::string cell = controls_.List->Cell(kTuningValueColumn, kTuningPeriodRow);
    if (cell == std::to_string(filledPeriod_))
        return false;
    int period = 0;
    // Text that is no number, or lies outside 1 to 255, is not written; a larger value would not
    // fit the upper byte.
    if (!TryStrToInt(cell, period) || period < 1 || period > kTuningPeriodMax)
        return false;
    int error = 0;
    uint16_t setting6 = 0;
    // Setting 6 is read afresh because its lower byte must survive the write: 0x0503 with a new
    // period of 4 becomes 3 + 4 * 256 = 0x0403. If the read fails, that byte is unknown and
    // nothing is written.
    if (!device_.ReadSetting(error, kTuningPeriodSetting, setting6))
        return false;
    return device_.WriteSetting(error, kTuningPeriodSetting, (setting6 & 0xFF) + period * 256);
}
