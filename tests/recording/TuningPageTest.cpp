// The tuning page: when it fills, the period from setting 6, the velocity
// per track-bar position, and the one write of a changed period that keeps
// the setting's low byte.
#include "recording/TuningPage.h"

#include "platform/Cp1252.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <map>

namespace {

// Drives a CTuningPage against a device kept in memory, whose settings live in a map and whose
// writes are logged. The fixture builds the controls, connects the track bar to the page and
// prepares geometry that permits tuning. The tests then fill the page, move the bar and compare
// grid cells, labels and the write log. A write also goes back into the map, so a later read would
// see it.
class TuningTestDevice : public CTuningDevice {
public:
    void SetPeerId(int id) override { Peer = id; }
    // A setting absent from the map fails with error 3 and leaves value untouched. The tests take
    // settings out of the map to force this, and expect the 3 again as the detail in the page's
    // reason text.
    bool ReadSetting(int& error, int index, uint16_t& value) override
    {
        ++Reads;
        auto it = Settings.find(index);
        error = it == Settings.end() ? 3 : 0;
        if (it != Settings.end())
            value = it->second;
        return it != Settings.end();
    }
    bool WriteSetting(int& error, int index, int value) override
    {
        error = 0;
        Writes.push_back({index, value});
        Settings[index] = static_cast<uint16_t>(value);
        return true;
    }
    int Peer = -1;
    int Reads = 0;
    // The high byte of setting 6 is the period, here 0x0A = 10; the low byte 0x37 must survive a
    // write. Setting 0 holds 2, a method the page accepts.
    std::map<int, uint16_t> Settings {{0, 2}, {6, 0x0A37}};
    std::vector<std::pair<int, int>> Writes;
};

class TuningPageTest : public ::testing::Test {
protected:
    TuningPageTest()
    {
        list = new TStringGrid(&group);
        bar = new CTrackBar(&group);
        value = new QLabel(&group);
        name = new QLabel(&group);
        reason = new QLabel(&sheet);
        group.setParent(&sheet);
        page = std::make_unique<CTuningPage>(TuningControls {&group, list, bar, value, name, reason}, device);
        // This is how SetPosition in a test reaches the page; the cells would otherwise keep their
        // old period.
        bar->OnChange = [this] { page->TrackBarChanged(); };
        settings.SensorIdFirst = settings.SensorIdLast = 3;
        settings.Geometry.RasterX = 50;
        settings.Geometry.Visualisation = 1;
    }
    // Members are destroyed in reverse order: the page goes first, then group, which detaches
    // itself from sheet. Declared the other way round, sheet would delete group, which is not on
    // the heap.
    QWidget sheet;
    QWidget group;
    TStringGrid* list;
    QLabel* reason;
    CTrackBar* bar;
    QLabel* value;
    QLabel* name;
    TuningTestDevice device;
    TuningSettings settings;
    std::unique_ptr<CTuningPage> page;
};

TEST_F(TuningPageTest, PeriodFromSettingSixAndOneWriteOfAChange)
{
    EXPECT_FALSE(page->FillTuningList(settings));
    ASSERT_FALSE(group.isHidden());
    EXPECT_TRUE(reason->isHidden()) << "a filled list needs no reason";
    EXPECT_EQ(device.Peer, 3);
    EXPECT_EQ(list->Cell(2, 2), "10");
    // Position and period add up to 256: period 10 sits at 246, 5 at 251 and 1 at 255.
    EXPECT_EQ(bar->Position(), 246);
    EXPECT_EQ(list->Cell(2, 3), "30"); // 50 mm x 6 / 10
    EXPECT_EQ(value->text().toStdString(), "30");
    // Nothing changed: nothing written.
    EXPECT_FALSE(page->ReadTuningChanges());
    EXPECT_TRUE(device.Writes.empty());
    // Position 251 is period 5; the resume writes it with the low byte kept.
    bar->SetPosition(251);
    EXPECT_EQ(list->Cell(2, 2), "5");
    EXPECT_EQ(list->Cell(2, 3), "60");
    EXPECT_TRUE(page->ReadTuningChanges());
    ASSERT_EQ(device.Writes.size(), 1u);
    // Period 5 goes into the high byte and 0x37 stays from 0x0A37. The size check before it shows
    // that moving the bar alone writes nothing.
    EXPECT_EQ(device.Writes[0], std::make_pair(6, 0x0537));
    // The track bar's ends: period 1 is the highest velocity.
    bar->SetPosition(255);
    EXPECT_EQ(list->Cell(2, 2), "1");
    EXPECT_EQ(list->Cell(2, 3), "300");
}

TEST_F(TuningPageTest, StaysHiddenWhenTuningIsNotPossible)
{
    // Each with the reason the page gives in place of the list.
    struct Case {
        int first, last, visualisation, trigger, method;
        TuningBlock why;
        int detail;
    };
    // The first five rows each leave the accepted combination 3, 3, 1, 1, 2 in one respect. The
    // detail is the method number for OtherMethod and the device's error code for MethodUnread.
    const Case cases[] = {{3, 4, 1, 1, 2, TuningBlock::NotOneSensor, 0},
                          {16, 16, 1, 1, 2, TuningBlock::NotOneSensor, 0},
                          {3, 3, 2, 1, 2, TuningBlock::NotOneLayer, 0},
                          {3, 3, 1, 0, 2, TuningBlock::NotPeriodicTrigger, 0},
                          {3, 3, 1, 1, 10, TuningBlock::OtherMethod, 10},
                          {3, 3, 1, 1, -1, TuningBlock::MethodUnread, 3}};
    // isVisible is true only when the parents are shown too, so the check on the reason label
    // needs a shown sheet.
    sheet.show();
    for (const Case& k : cases) {
        settings.SensorIdFirst = k.first;
        settings.SensorIdLast = k.last;
        settings.Geometry.Visualisation = k.visualisation;
        settings.MonitorTrigger = k.trigger;
        if (k.method < 0)
            device.Settings.erase(0);
        else
            device.Settings[0] = static_cast<uint16_t>(k.method);
        page->FillTuningList(settings);
        EXPECT_TRUE(group.isHidden()) << k.first << " " << k.visualisation << " " << k.trigger << " " << k.method;
        EXPECT_TRUE(reason->isVisible()) << "the empty page says why";
        EXPECT_EQ(reason->text(), AnsiToQString(CTuningPage::ReasonText(k.why, k.detail)));
        EXPECT_FALSE(page->ReadTuningChanges());
    }
    // The setting 6 read that fails after the others held.
    settings.SensorIdFirst = settings.SensorIdLast = 3;
    settings.Geometry.Visualisation = settings.MonitorTrigger = 1;
    // Puts back setting 0, which the last case erased, and leaves out setting 6.
    device.Settings = {{0, 2}};
    page->FillTuningList(settings);
    EXPECT_TRUE(group.isHidden());
    EXPECT_EQ(reason->text(), AnsiToQString(CTuningPage::ReasonText(TuningBlock::PeriodUnread, 3)));
    EXPECT_TRUE(device.Writes.empty());
    // A zero high byte counts as period 1, so the velocity, raster x 6 / period, has no zero
    // divisor.
    EXPECT_EQ(CTuningPage::PeriodOf(0x00FF), 1);
    EXPECT_DOUBLE_EQ(CTuningPage::Velocity(100, 1), 600.0);
}

} // namespace
