// The recording settings dialog offscreen: loading and the summary line,
// the sensor counts, the refusals of a save, the view limits, the lengths,
// the trigger and the speed, the a/b/c table, the archiving modes, what
// offers saving, cancel and the automatic calibration.
#include "modules/BasisDefs.h"
#include "modules/DblVec.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "recording/MonitorOptionForm.h"
#include "recording/RecordingState.h"
#include "tests/app/FirstRunTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <initializer_list>
#include <limits>
#include <set>

namespace {

class MonitorOptionFormTest : public DesktopSettingsTest {
protected:
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        Form = new TMonitorOptionForm();
        Form->Recording = &Recording;
    }
    void TearDown() override
    {
        delete Form;
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    // Loads the dialog from the settings after change.
    void Load(const std::function<void(COptionen&)>& change = nullptr)
    {
        if (change)
            change(*Optionen);
        Form->LoadFromOptions();
    }
    // Sensors 10 and 11, a field of two lines, for the automatic calibration.
    void LoadTwoSensorsOfTwoLines()
    {
        Load([](COptionen& o) {
            o.SensorIdFirst = 0x10;
            o.SensorIdLast = 0x11;
            o.DimX = 2;
            o.DimY = 2;
            o.Overlap = 0;
        });
    }
    // The user types into an edit and leaves it.
    void Enter(QLineEdit* edit, const std::string& text)
    {
        SetText(edit, text);
        if (edit == Form->Edit_SensorIDfirst || edit == Form->Edit_SensorIDlast || edit == Form->Edit_SubSensorIDfirst
            || edit == Form->Edit_SubSensorIDlast)
            Form->CheckHex(edit);
        else if (edit == Form->Edit_Material || edit == Form->Edit_Ort || edit == Form->Edit_FA
                 || edit == Form->Edit_Person)
            Form->Check_String(edit);
        else
            Form->CheckInteger(edit);
        Form->Button_Save->setEnabled(true);
    }
    // The dialog shown as the options menu shows it, the active window.
    void ShowActive()
    {
        Form->show();
        Form->activateWindow();
        QApplication::processEvents();
    }
    // A left click at a point of a widget: the press gives the focus to the
    // widget (or the first one around it) that takes it on a click, as the
    // window system's click does.
    static void Click(QWidget* widget, QPoint at)
    {
        QWidget* taker = widget;
        while (taker && !(taker->focusPolicy() & Qt::ClickFocus))
            taker = taker->parentWidget();
        if (taker)
            taker->setFocus(Qt::MouseFocusReason);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
        QApplication::processEvents();
    }
    static void Click(QWidget* widget) { Click(widget, widget->rect().center()); }
    // A key to the widget that has the focus.
    static void Key(int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, modifiers, text);
            QApplication::sendEvent(target, &event);
        }
        QApplication::processEvents();
    }
    // Replaces the text of the focused input by typing.
    static void Type(const std::string& text)
    {
        Key(Qt::Key_A, QString(), Qt::ControlModifier);
        for (QChar c : QString::fromStdString(text))
            Key(c == ' ' ? int(Qt::Key_Space) : c.toUpper().unicode(), QString(c));
    }
    // Clicks a cell of the a/b/c table, opens its editor with F2 and types
    // text; Enter commits it, else the editor stays open.
    void TypeIntoCell(int column, int row, const std::string& text, bool enter)
    {
        QTableWidget* table = Form->Table_Abgleich;
        Click(table->viewport(), table->visualItemRect(table->item(row, column)).center());
        ASSERT_EQ(table->currentRow(), row);
        ASSERT_EQ(table->currentColumn(), column);
        Key(Qt::Key_F2);
        Type(text);
        if (enter)
            Key(Qt::Key_Return, QStringLiteral("\r"));
    }
    std::string Hint() const { return GetCaption(Form->Label_Hind); }
    std::string T(int id) const { return Optionen->GetText(id); }
    std::string Cell(int column, int row) const { return GetCell(Form->Table_Abgleich, column, row); }

    TMonitorOptionForm* Form = nullptr;
    CRecordingState Recording;

private:
    std::unique_ptr<COptionen> settings_;
};

// The a/b/c table shows its four columns side by side, ID, a, b and c,
// with their headings whole: none lies out of sight to the right.
TEST_F(MonitorOptionFormTest, TheAdjustmentTableShowsAllItsColumns)
{
    ShowActive();
    QTableWidget* table = Form->Table_Abgleich;
    const QFontMetrics metrics(table->font());
    for (int column = 0; column < table->columnCount(); ++column) {
        SCOPED_TRACE(column);
        const int left = table->columnViewportPosition(column);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + table->columnWidth(column), table->viewport()->width());
        const QTableWidgetItem* heading = table->item(0, column);
        ASSERT_NE(heading, nullptr);
        EXPECT_LE(metrics.horizontalAdvance(heading->text()) + 6, table->columnWidth(column)) << heading->text().toStdString();
    }
}

TEST_F(MonitorOptionFormTest, SummaryLineTellsSensorsGeometryAndTrigger)
{
    struct Case {
        int first, last, subFirst, subLast, dimX, overlap, trigger, period;
        const char* summary;
        bool range;
    };
    const Case cases[] = {
        {0x10, 0x1E, 0, 0, 10, 2, 2, 500, "Sensoren[10..1E][10(2)x15]@500ms(sync.)", true},
        {0x1A, 0x1A, 0, 0, 10, 0, 0, -1, "Sensor[1A][10x1]@-1ms(async.)", false},
        {0x10, 0x11, 0, 0, 20, 0, 3, -1, "Sensoren[10..11][20x2]@-1ms(stream read)", true},
        {0x01, 0x01, 0x10, 0x2F, 10, 0, 1, 250, "Sensor[01][10x30]@250ms(async.)", false},
    };
    for (const Case& c : cases) {
        Load([&](COptionen& o) {
            o.SensorIdFirst = c.first;
            o.SensorIdLast = c.last;
            o.SubSensorIdFirst = c.subFirst;
            o.SubSensorIdLast = c.subLast;
            o.DimX = c.dimX;
            o.Overlap = c.overlap;
            o.MonitorTrigger = c.trigger;
            o.MonitorTriggerValue = c.period;
        });
        EXPECT_EQ(Form->MonitorString, c.summary);
        EXPECT_EQ(Form->SensorRange, c.range) << c.summary;
        EXPECT_FALSE(Form->Button_Save->isEnabled());
        EXPECT_EQ(Form->ErrorCount, 0);
    }
}

TEST_F(MonitorOptionFormTest, SubSensorIdsCountBehindAController)
{
    Load([](COptionen& o) {
        o.SensorIdFirst = 0x01;
        o.SensorIdLast = 0x0E;
    });
    EXPECT_TRUE(Form->SubSensorMode);
    EXPECT_TRUE(Form->Edit_SubSensorIDfirst->isEnabled());
    EXPECT_FALSE(Form->CB_Transmitiv->isEnabled());
    struct Case {
        const char* last;
        int count;
        const char* row16;
    };
    for (const Case& c : {Case {"1E", 15, ""}, Case {"2F", 30, "20"}}) {
        Enter(Form->Edit_SubSensorIDfirst, "10");
        Enter(Form->Edit_SubSensorIDlast, c.last);
        EXPECT_EQ(GetText(Form->Edit_y), IntToStr(c.count));
        EXPECT_EQ(Cell(0, 1), "10");
        EXPECT_EQ(Cell(0, 15), "1E");
        EXPECT_EQ(Cell(0, 16), c.row16) << "1F is skipped";
    }
    // A data set of sub-sensors holds n - n / 16 values for n ids, as the
    // block read asks for them: three for 1E to 20, each with its row.
    Enter(Form->Edit_SubSensorIDfirst, "1E");
    Enter(Form->Edit_SubSensorIDlast, "20");
    EXPECT_EQ(GetText(Form->Edit_y), "3");
    // A sensor ID of 0x10 or more ends the sub-sensor mode.
    Enter(Form->Edit_SensorIDfirst, "12");
    EXPECT_FALSE(Form->SubSensorMode);
    EXPECT_FALSE(Form->Edit_SubSensorIDfirst->isEnabled());
    EXPECT_TRUE(Form->CB_Transmitiv->isEnabled());
}

// One sensor below id 10 set for tuning by the user's hand, from settings
// that recorded sensor 10 as a diagram: the sensor IDs 01, the subsensor
// IDs 10 to 13 (with one subsensor the view stays the diagram), the
// triggered asynchronous read, the moisture index of channel 1 and the
// 2D plot of one layer; "accept" takes them.
TEST_F(MonitorOptionFormTest, TheSettingsThatTuneOneSensorAreTaken)
{
    Load([](COptionen& o) {
        o.SensorIdFirst = o.SensorIdLast = 0x10;
        o.MonitorTrigger = 2;
        o.MonitorTriggerValue = 1000;
        o.Visualisation = 2;
    });
    ShowActive();
    auto type = [](QLineEdit* edit, const std::string& text) {
        UserClick(edit);
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserType(edit, text);
        UserKey(edit, Qt::Key_Tab);
    };
    // The combo box taken with the keys, stepped up to an item.
    auto stepUpTo = [](QComboBox* combo, int index) {
        combo->setFocus(Qt::TabFocusReason);
        for (int k = 0; k < 8 && combo->currentIndex() > index; ++k)
            UserKey(combo, Qt::Key_Up);
    };
    type(Form->Edit_SensorIDfirst, "01");
    type(Form->Edit_SensorIDlast, "01");
    type(Form->Edit_SubSensorIDfirst, "10");
    type(Form->Edit_SubSensorIDlast, "10");
    EXPECT_EQ(Form->ComboBox_Visualisation->currentIndex(), 2);
    EXPECT_FALSE(Form->ComboBox_Visualisation->isEnabled()) << "one subsensor: the diagram";
    type(Form->Edit_SubSensorIDlast, "13");
    ASSERT_TRUE(Form->ComboBox_Visualisation->isEnabled()) << "four subsensors: the view can be chosen";
    stepUpTo(Form->ComboBox_Trigger, 1);
    UserClick(Form->RB_direct_FI);
    if (!Form->CB_adc1->isChecked())
        UserClick(Form->CB_adc1);
    stepUpTo(Form->ComboBox_Visualisation, 1);
    UserClick(Form->Button_Save);
    EXPECT_EQ(Hint(), "");
    const COptionen& o = *Optionen;
    EXPECT_EQ(o.SensorIdFirst, 0x01);
    EXPECT_EQ(o.SensorIdLast, 0x01);
    EXPECT_EQ(o.SubSensorIdFirst, 0x10);
    EXPECT_EQ(o.SubSensorIdLast, 0x13);
    EXPECT_EQ(o.MonitorTrigger, 1);
    EXPECT_EQ(o.Visualisation, 1);
    EXPECT_EQ(o.Methode & 0x70, 0x10) << "the moisture index at the fixed frequency";
    EXPECT_TRUE(o.Methode & 2) << "of channel 1";
}

TEST_F(MonitorOptionFormTest, SaveRefusesBadIdsAndChangesNothing)
{
    struct Case {
        const char *first, *last, *subFirst, *subLast;
        int hint;
        std::vector<QLineEdit*> red;
        int errors;
    };
    Load();
    const Case cases[] = {
        {"0F", "0F", "10", "11", 1218, {Form->Edit_SensorIDlast}, 1},
        {"05", "10", "10", "11", 1218, {Form->Edit_SensorIDlast}, 1},
        {"01", "01", "0F", "12", 1216, {Form->Edit_SubSensorIDfirst}, 1},
        {"01", "01", "0E", "0F", 1216, {Form->Edit_SubSensorIDfirst, Form->Edit_SubSensorIDlast}, 2},
        {"01", "01", "10", "EF", 1219, {Form->Edit_SubSensorIDlast}, 1},
        {"20", "1F", "10", "11", 1215, {Form->Edit_SensorIDfirst, Form->Edit_SensorIDlast}, 2},
        {"01", "01", "12", "11", 1215, {Form->Edit_SubSensorIDfirst, Form->Edit_SubSensorIDlast}, 2},
    };
    for (const Case& c : cases) {
        Load([](COptionen& o) { o.DimX = 10; });
        SetText(Form->Edit_SensorIDfirst, c.first);
        SetText(Form->Edit_SensorIDlast, c.last);
        SetText(Form->Edit_SubSensorIDfirst, c.subFirst);
        SetText(Form->Edit_SubSensorIDlast, c.subLast);
        SetText(Form->Edit_x, "20");
        Form->Button_SaveClick();
        SCOPED_TRACE(std::string(c.first) + ".." + c.last + " / " + c.subFirst + ".." + c.subLast);
        EXPECT_EQ(Hint(), T(c.hint));
        for (QLineEdit* edit : c.red)
            EXPECT_TRUE(TMonitorOptionForm::IsRed(edit)) << edit->objectName().toStdString();
        EXPECT_EQ(Form->ErrorCount, c.errors);
        // The recording keeps reading what was saved last.
        EXPECT_EQ(Optionen->SensorIdFirst, 1);
        EXPECT_EQ(Optionen->DimX, 10);
    }
}

TEST_F(MonitorOptionFormTest, ViewFollowsTheSensorCount)
{
    // One sensor: the diagram, no choice.
    Load([](COptionen& o) {
        o.SensorIdFirst = o.SensorIdLast = 0x20;
        o.Visualisation = 1;
    });
    EXPECT_EQ(Form->ComboBox_Visualisation->currentIndex(), 2);
    EXPECT_FALSE(Form->ComboBox_Visualisation->isEnabled());
    // Nine or more: no diagram and no table.
    for (int view : {2, 3}) {
        Load([view](COptionen& o) {
            o.SensorIdFirst = 0x10;
            o.SensorIdLast = 0x18;
            o.Visualisation = view;
        });
        EXPECT_EQ(Form->ComboBox_Visualisation->currentIndex(), 1) << view;
    }
    // Leaving an ID edit with nine or more sets the one-layer plot whatever was chosen.
    Form->ComboBox_Visualisation->setCurrentIndex(4);
    Enter(Form->Edit_SensorIDlast, "1A");
    EXPECT_EQ(Form->ComboBox_Visualisation->currentIndex(), 1);

    // Two layers need an even count of at least 4, three a multiple of 3 of at least 6.
    struct Case {
        int last, view, expected;
    };
    const Case cases[] = {{0x13, 4, 4}, {0x14, 4, 1}, {0x11, 4, 1}, {0x15, 5, 5},
                          {0x17, 5, 1}, {0x12, 5, 1}, {0x18, 5, 5}};
    for (const Case& c : cases) {
        Load([](COptionen& o) {
            o.SensorIdFirst = 0x10;
            o.SensorIdLast = 0x11;
            o.Visualisation = 1;
        });
        Enter(Form->Edit_SensorIDlast, Long2HexString(c.last, 1));
        Form->ComboBox_Visualisation->setCurrentIndex(c.view);
        Form->ComboBox_VisualisationChange();
        EXPECT_EQ(Form->ComboBox_Visualisation->currentIndex(), c.expected) << std::hex << c.last;
    }
}

TEST_F(MonitorOptionFormTest, MultiValueMethodFixesIdsAndTheTable)
{
    Load();
    Form->RB_Dataset_Multivalues->setChecked(true);
    Form->RB_methodeClick(Form->RB_Dataset_Multivalues);
    EXPECT_EQ(GetText(Form->Edit_SensorIDfirst), "01");
    EXPECT_EQ(GetText(Form->Edit_SensorIDlast), "01");
    EXPECT_FALSE(Form->Edit_SensorIDfirst->isEnabled());
    EXPECT_EQ(GetText(Form->Edit_SubSensorIDfirst), "10");
    EXPECT_EQ(GetText(Form->Edit_SubSensorIDlast), "1E");
    EXPECT_TRUE(Form->SubSensorMode);
    EXPECT_EQ(GetText(Form->Edit_y), "15");
    EXPECT_EQ(Form->ComboBox_Visualisation->currentIndex(), 3);
    EXPECT_FALSE(Form->ComboBox_Visualisation->isEnabled());
    for (QWidget* hidden : std::initializer_list<QWidget*> {Form->CB_adc0, Form->CB_Transmitiv, Form->Edit_overlap,
                                                            Form->Edit_RasterX, Form->Table_Abgleich,
                                                            Form->Button_setABCdefaults})
        EXPECT_FALSE(hidden->isVisibleTo(Form)) << hidden->objectName().toStdString();
    // Another method brings them back.
    Form->RB_calib_FI->setChecked(true);
    Form->RB_methodeClick(Form->RB_calib_FI);
    EXPECT_TRUE(Form->Table_Abgleich->isVisibleTo(Form));
    EXPECT_FALSE(Form->CB_adc1->isEnabled());
}

TEST_F(MonitorOptionFormTest, LengthAndOverlapLimits)
{
    struct Row {
        int view;
        const char* length;
        const char* overlap;
        std::string hint;
    };
    const std::string max = T(1222) + " ";
    const Row rows[] = {
        {1, "100", "0", ""},          {2, "100", "0", ""},           {1, "101", "0", max + "100"},
        {3, "101", "0", ""},          {3, "1000", "0", ""},          {3, "1001", "0", max + "1000"},
        {1, "11", "5", ""},           {1, "11", "6", max + "5"},     {1, "0", "0", T(1214)},
        {1, "10", "-1", T(1214)},
    };
    for (const Row& r : rows) {
        Load([](COptionen& o) {
            o.SensorIdFirst = 0x10;
            o.SensorIdLast = 0x13;
            o.EnableArchiv = 0;
        });
        Form->ComboBox_Visualisation->setCurrentIndex(r.view);
        SetText(Form->Edit_x, r.length);
        SetText(Form->Edit_overlap, r.overlap);
        Form->Button_SaveClick();
        SCOPED_TRACE(std::to_string(r.view) + " " + r.length + "/" + r.overlap);
        if (r.hint.empty()) {
            EXPECT_FALSE(Form->isVisible());
            EXPECT_EQ(Optionen->DimX, StrToInt(r.length));
            EXPECT_EQ(Optionen->Overlap, StrToInt(r.overlap));
        } else {
            EXPECT_EQ(Hint(), r.hint);
            EXPECT_EQ(Form->ErrorCount, 1);
        }
    }
}

// The speed shown next to a periodic trigger is one raster step per period,
// whether the dialog opens with that trigger or the user chooses it.
TEST_F(MonitorOptionFormTest, ThePeriodicTriggerShowsTheSpeedOfItsPeriod)
{
    struct Case {
        int period;
        int raster;
        double speed;
    };
    for (const Case& c : {Case{1000, 100, 0.1}, Case{500, 250, 0.5}, Case{100, 300, 3}}) {
        SCOPED_TRACE(std::to_string(c.period) + " ms, " + std::to_string(c.raster) + " mm");
        const std::string shown = "[" + FloatToStr(c.speed) + " m/s]";
        Load([&](COptionen& o) {
            o.MonitorTrigger = 2;
            o.MonitorTriggerValue = c.period;
            o.RasterX = c.raster;
        });
        ShowActive();
        EXPECT_EQ(GetCaption(Form->Label_Speed), shown);
        Form->hide();

        Load([&](COptionen& o) { o.MonitorTrigger = 1; });
        ShowActive();
        EXPECT_EQ(GetCaption(Form->Label_Speed), "[?? m/s ]");
        Form->ComboBox_Trigger->setFocus(Qt::TabFocusReason);
        UserKey(Form->ComboBox_Trigger, Qt::Key_Down);
        ASSERT_EQ(Form->ComboBox_Trigger->currentIndex(), 2);
        EXPECT_EQ(GetCaption(Form->Label_Speed), shown);
        Form->hide();
    }
}

TEST_F(MonitorOptionFormTest, TriggerPeriodAndSpeed)
{
    for (int mode : {0, 3}) {
        Load([](COptionen& o) { o.MonitorTriggerValue = 250; });
        Form->ComboBox_Trigger->setCurrentIndex(mode);
        Form->ComboBox_TriggerChange(true);
        EXPECT_EQ(GetText(Form->Edit_Triggervalue), "-1");
        EXPECT_FALSE(Form->Edit_Triggervalue->isEnabled());
        Form->Button_SaveClick();
        EXPECT_EQ(Optionen->MonitorTriggerValue, -1) << mode;
        EXPECT_EQ(Optionen->MonitorTrigger, mode);
    }
    Load([](COptionen& o) {
        o.MonitorTriggerValue = 100;
        o.RasterX = 300;
    });
    Form->ComboBox_Trigger->setCurrentIndex(2);
    Form->ComboBox_TriggerChange(true);
    EXPECT_EQ(GetCaption(Form->Label_Speed), "[3 m/s]");
    Enter(Form->Edit_Triggervalue, "100");
    EXPECT_EQ(GetCaption(Form->Label_Speed), "[3 m/s ]");
    Enter(Form->Edit_RasterX, "1000");
    Enter(Form->Edit_Triggervalue, "3");
    EXPECT_EQ(GetCaption(Form->Label_Speed), "[" + FloatToStr(1000.0 / 3).substr(0, 4) + " m/s ]");
    // A period of 0 has no speed.
    Enter(Form->Edit_Triggervalue, "0");
    EXPECT_EQ(GetCaption(Form->Label_Speed), "[?? m/s ]");
    // A number that does not convert is marked once.
    Enter(Form->Edit_RasterX, "1O0");
    Enter(Form->Edit_RasterX, "1O0");
    EXPECT_EQ(Form->ErrorCount, 1);
    EXPECT_EQ(Hint(), T(1214));
    Enter(Form->Edit_RasterX, "100");
    EXPECT_EQ(Form->ErrorCount, 0);
    EXPECT_EQ(Hint(), "");
}

TEST_F(MonitorOptionFormTest, MoistureIndexNeedsAChannel)
{
    Load([](COptionen& o) {
        o.SensorIdFirst = 0x10;
        o.SensorIdLast = 0x12;
        o.Methode = 0x12;
    });
    EXPECT_TRUE(Form->RB_direct_FI->isChecked());
    Form->CB_adc1->setChecked(false);
    Form->Button_SaveClick();
    EXPECT_EQ(Hint(), T(1217));
    EXPECT_EQ(Form->ErrorCount, 0) << "no red mark";
    EXPECT_EQ(Optionen->Methode, 0x12);
}

// Polled sensors record one value per sensor row (the a/b/c table, the
// status table and the recorded field have a row per sensor): a range or
// pairs take one channel only, and the dialog says that no recording takes
// more. A single sensor and the sub-sensors of a controller read no channel
// of their own.
TEST_F(MonitorOptionFormTest, SeveralSensorsTakeOneChannel)
{
    struct Case {
        const char *first, *last;
        bool transmissive;
        std::vector<QCheckBox*> ticked;
        bool refused;
        int dimY; // saved: the dialog's own count
        int trigger = 2;
    };
    const Case cases[] = {
        {"10", "12", false, {Form->CB_adc1, Form->CB_adc2}, true, 0},
        {"10", "10", true, {Form->CB_adc0, Form->CB_adc2}, true, 0},
        {"10", "11", true, {Form->CB_adc1, Form->CB_adc2}, true, 0},
        {"10", "12", false, {Form->CB_adc2}, false, 3},
        {"10", "11", true, {Form->CB_adc0}, false, 2},
        {"10", "10", false, {Form->CB_adc1, Form->CB_adc2}, false, 1},
        // A stream polls no range: its recording starts with these settings.
        {"10", "12", false, {Form->CB_adc1, Form->CB_adc2}, false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last + (c.transmissive ? " pairs" : "") + " trigger "
                     + std::to_string(c.trigger));
        Load([](COptionen& o) {
            o.SensorIdFirst = o.SensorIdLast = 0x20;
            o.Methode = 0x12;
            o.Transmitiv = 0;
            o.DimY = 1;
            o.MonitorTrigger = 2;
        });
        Form->ComboBox_Trigger->setCurrentIndex(c.trigger);
        Enter(Form->Edit_SensorIDfirst, c.first);
        Enter(Form->Edit_SensorIDlast, c.last);
        if (c.transmissive)
            Form->CB_Transmitiv->click();
        for (QCheckBox* box : {Form->CB_adc0, Form->CB_adc1, Form->CB_adc2})
            if (box->isChecked())
                box->click();
        for (QCheckBox* box : c.ticked) {
            ASSERT_TRUE(box->isEnabled());
            box->click();
        }
        Form->Button_Save->click();
        if (c.refused) {
            EXPECT_EQ(Hint(), T(1223));
            EXPECT_EQ(Optionen->SensorIdFirst, 0x20) << "nothing taken over";
            EXPECT_EQ(Optionen->Methode, 0x12);
        } else {
            EXPECT_EQ(Hint(), "");
            EXPECT_EQ(Optionen->SensorIdLast, hexstring2long(c.last));
            EXPECT_EQ(Optionen->DimY, c.dimY);
            EXPECT_EQ(Optionen->MonitorTrigger, c.trigger);
        }
    }
    // The reason fits the hint line in both languages.
    for (int language : {CTexts::German, CTexts::English}) {
        Optionen->Language = language;
        const QString text = DisplayText(T(1223));
        EXPECT_LE(Form->Label_Hind->fontMetrics().horizontalAdvance(text), Form->Label_Hind->width()) << language;
    }
}

TEST_F(MonitorOptionFormTest, TextsMustNotCarryFieldSeparators)
{
    Load();
    for (const char* text : {"a|b", "a#b"}) {
        Enter(Form->Edit_Material, text);
        EXPECT_TRUE(TMonitorOptionForm::IsRed(Form->Edit_Material)) << text;
        EXPECT_EQ(Hint(), T(1224));
    }
    EXPECT_EQ(Form->ErrorCount, 1);
    Enter(Form->Edit_Material, "Estrich");
    EXPECT_EQ(Form->ErrorCount, 0);
}

TEST_F(MonitorOptionFormTest, AbcTableChecksAndStores)
{
    Load([](COptionen& o) {
        o.Factor.clear();
        o.Divisor.clear();
        o.Offset.clear();
    });
    // Empty settings: 32 rows of 1, 1, 0.
    EXPECT_EQ(Cell(1, 32), "1");
    EXPECT_EQ(Cell(2, 32), "1");
    EXPECT_EQ(Cell(3, 32), "0");
    EXPECT_EQ(Form->Factors.Size(), 32);
    EXPECT_EQ(Cell(0, 0), "ID[hex]");

    struct Case {
        int column;
        const char* text;
    };
    for (const Case& c : {Case {2, "0"}, Case {1, "x"}}) {
        SetCell(Form->Table_Abgleich, c.column, 3, c.text);
        // Leaving the table twice without mending it.
        EXPECT_FALSE(Form->Check_ABC(Form->Table_Abgleich));
        EXPECT_FALSE(Form->Check_ABC(Form->Table_Abgleich));
        EXPECT_EQ(Cell(c.column, 3), std::string("[???]") + c.text);
        EXPECT_EQ(Hint(), T(1225));
        EXPECT_EQ(Form->ErrorCount, 1);
        SetCell(Form->Table_Abgleich, c.column, 3, "2");
        EXPECT_TRUE(Form->Check_ABC(Form->Table_Abgleich));
        EXPECT_EQ(Form->ErrorCount, 0) << "one mend clears it";
    }
    // A saved table writes 32 items per key.
    SetCell(Form->Table_Abgleich, 3, 1, "5");
    Form->Button_SaveClick();
    TStringList items;
    SplitString(Optionen->Offset, ' ', items);
    EXPECT_EQ(items.Count(), 32);
    EXPECT_EQ(items[0], "5");
    EXPECT_DOUBLE_EQ(Form->Offsets.Get(0), 5.0) << "the reload fills the vectors";
    EXPECT_DOUBLE_EQ(Form->Factors.Get(2), 2.0);
}

TEST_F(MonitorOptionFormTest, ArchivingNeedsTheProjectFolder)
{
    // A missing folder: every load of a stored mode says so and unticks it.
    for (int mode : {1, 2}) {
        Load([mode](COptionen& o) {
            o.EnableArchiv = mode;
            o.ProjectPath = "/nonexistent/kelmo";
        });
        EXPECT_FALSE(Form->CB_Enable_Archiv->isChecked());
        EXPECT_FALSE(Form->CB_Enable_SingleFile->isChecked());
        EXPECT_EQ(Dialogs.Last().Text, T(1256));
        EXPECT_EQ(Optionen->EnableArchiv, mode) << "the setting changes only with a save";
    }
    Load([this](COptionen& o) {
        o.ProjectPath = ProjectDir;
        o.EnableArchiv = 1;
        o.DimX = 12;
    });
    Form->CB_Enable_SingleFile->setChecked(true);
    Form->CB_Enable_SingleFileClick();
    EXPECT_FALSE(Form->CB_Enable_Archiv->isChecked());
    EXPECT_EQ(GetText(Form->Edit_x), "???");
    EXPECT_FALSE(Form->Edit_x->isEnabled());
    Form->CB_Enable_SingleFile->setChecked(false);
    Form->CB_Enable_SingleFileClick();
    EXPECT_EQ(GetText(Form->Edit_x), "12");
}

TEST_F(MonitorOptionFormTest, CancelAsksOnlyAfterAChange)
{
    Load();
    Form->show();
    Form->Button_AbbortClick();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Prompts.Seen.empty());

    Form->show();
    SetText(Form->Edit_Material, "Beton");
    Form->enable_Save();
    Prompts.Press(1); // "cancel": keep editing
    Form->Button_AbbortClick();
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(GetText(Form->Edit_Material), "Beton");
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    EXPECT_EQ(Prompts.Seen[0].Message, T(1210));
    Prompts.Press(2); // "continue": the edits go
    Form->Button_AbbortClick();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(GetText(Form->Edit_Material), "");
    EXPECT_FALSE(Form->AbortPromptOpen);
}

TEST_F(MonitorOptionFormTest, EnterClicksNoButtonAndEscapeCancels)
{
    Load([](COptionen& o) { o.Factor = "2 3"; });
    FocusOn(Form->Edit_Material);
    TypeKeys("Beton");
    ASSERT_TRUE(EnterKey());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Cell(1, 1), "2") << "Enter reset the coefficients";
    EXPECT_EQ(Cell(1, 2), "3");
    EXPECT_EQ(GetText(Form->Edit_Material), "Beton");
    EXPECT_TRUE(Prompts.Seen.empty());

    // Escape takes the cancel road: the question, then the reload. A
    // question before it left its own title on the prompt box.
    ControlBox->SetTitle(T(1007));
    Prompts.Press(1); // "cancel": keep editing
    ASSERT_TRUE(EscapeKey());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(GetText(Form->Edit_Material), "Beton");
    Prompts.Press(2); // "continue": the edits go
    FocusOn(Form->Edit_Material);
    ASSERT_TRUE(EscapeKey());
    EXPECT_FALSE(Form->isVisible());
    ASSERT_EQ(Prompts.Seen.size(), 2u);
    EXPECT_EQ(Prompts.Seen[1].Message, T(1210));
    EXPECT_EQ(Prompts.Seen[0].Title, T(991));
    EXPECT_EQ(GetText(Form->Edit_Material), "");
    EXPECT_FALSE(Form->Button_Save->isEnabled());

    // The close button cancels in the same way.
    FocusOn(Form->Edit_Material);
    TypeKeys("Holz");
    Prompts.Press(2);
    Form->close();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Prompts.Seen.size(), 3u);
    EXPECT_EQ(GetText(Form->Edit_Material), "");
}

// A value typed into an input or a cell offers saving, and then Escape
// asks. Passing through the inputs with Tab, into the table and along its
// cells with the arrows, and opening a cell's editor without typing change nothing: saving
// stays off and Escape closes without a question.
TEST_F(MonitorOptionFormTest, OnlyAChangedValueOffersSaving)
{
    const auto load = [this] {
        Load([](COptionen& o) {
            o.SensorIdFirst = 0x10;
            o.SensorIdLast = 0x12;
        });
        ShowActive();
        FocusOn(Form->Button_Abbort);
    };
    struct Change {
        QWidget* input;
        const char* keys;
    };
    const Change changes[] = {{Form->Edit_Material, "B"}, {Form->Edit_RasterX, "5"}, {Form->Table_Abgleich, "7"}};
    size_t asked = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.input->objectName().toStdString());
        load();
        FocusOn(change.input);
        TypeKeys(QString::fromLatin1(change.keys));
        if (change.input == Form->Table_Abgleich) {
            ASSERT_TRUE(EnterKey());
        }
        EXPECT_TRUE(Form->Button_Save->isEnabled());
        Prompts.Press(2); // "continue": the edits go
        ASSERT_TRUE(EscapeKey());
        EXPECT_FALSE(Form->isVisible());
        ASSERT_EQ(Prompts.Seen.size(), ++asked);
        EXPECT_EQ(Prompts.Seen.back().Message, T(1210));
    }

    load();
    std::set<QWidget*> passed;
    for (int i = 0; i < 60 && QApplication::focusWidget() != Form->Table_Abgleich; ++i) {
        ASSERT_TRUE(TabKey());
        passed.insert(QApplication::focusWidget());
    }
    ASSERT_EQ(QApplication::focusWidget(), Form->Table_Abgleich);
    for (QWidget* input : std::initializer_list<QWidget*>{Form->Edit_SensorIDfirst, Form->Edit_SensorIDlast,
                                                          Form->Edit_x, Form->Edit_RasterX})
        EXPECT_TRUE(passed.count(input)) << input->objectName().toStdString() << " was not passed";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(KeyToFocus(Qt::Key_Right));
    ASSERT_EQ(QApplication::focusWidget(), Form->Table_Abgleich);
    ASSERT_TRUE(KeyToFocus(Qt::Key_F2));
    ASSERT_TRUE(EnterKey());
    ASSERT_EQ(QApplication::focusWidget(), Form->Table_Abgleich);
    // On from the archive box through its texts.
    Form->CB_Enable_Archiv->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(TabKey());
        passed.insert(QApplication::focusWidget());
    }
    EXPECT_TRUE(passed.count(Form->Edit_Material));
    EXPECT_TRUE(passed.count(Form->Edit_Person));
    EXPECT_FALSE(Form->Button_Save->isEnabled());
    ASSERT_TRUE(EscapeKey());
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Prompts.Seen.size(), asked);
}

TEST_F(MonitorOptionFormTest, AutomaticCalibrationSetsOffsetsFromTheRing)
{
    LoadTwoSensorsOfTwoLines();
    Form->Button_setABCdefaultsClick();
    EXPECT_TRUE(Form->Button_AutoCalibABC->isEnabled());
    Form->Button_AutoCalibABCClick();
    EXPECT_EQ(Dialogs.Last().Text, T(1573)) << "no recording";

    Recording.PrepareColumns(6, 2);
    Recording.AcquisitionRunning = true;
    // The two newest lines are slots 5 and 0 (the ring has 6 slots).
    Recording.RingIndex = 1;
    Recording.RingColumns[0]->Set(0, 10);
    Recording.RingColumns[0]->Set(1, 20);
    Recording.RingColumns[5]->Set(0, 30);
    Recording.RingColumns[5]->Set(1, 41);
    Recording.LiveFieldMean = 25;
    Form->Button_AutoCalibABCClick();
    EXPECT_EQ(Dialogs.Last().Text, T(1573)) << "fewer lines than the field is long";
    Recording.RingIndex = 2;
    Recording.RingColumns[1]->Set(0, 10);
    Recording.RingColumns[1]->Set(1, 20);
    Recording.RingColumns[0]->Set(0, 30);
    Recording.RingColumns[0]->Set(1, 41);
    Form->Button_AutoCalibABCClick();
    EXPECT_EQ(Cell(3, 1), "5");
    EXPECT_EQ(Cell(3, 2), "-5") << "25 - 30.5, truncated";
    EXPECT_EQ(Optionen->Offset.substr(0, 5), "5 -5 ");
    EXPECT_FALSE(Form->Button_AutoCalibABC->isEnabled());
}

// Readings from the smallest real to the largest: each row's offset is the
// whole part of the live mean less the row's finite mean, written so that it
// reads back (0 where the two agree).
TEST_F(MonitorOptionFormTest, AutomaticCalibrationOfReadingsAtTheEndsOfTheRange)
{
    LoadTwoSensorsOfTwoLines();
    Recording.PrepareColumns(6, 2);
    Recording.AcquisitionRunning = true;
    Recording.RingIndex = 2;
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            SCOPED_TRACE(v);
            HangGuard guard("calibration of " + std::to_string(v));
            for (const double live : {v, 0.0}) {
                Form->Button_setABCdefaultsClick();
                for (int slot : {0, 1})
                    for (int row : {0, 1})
                        Recording.RingColumns[slot]->Set(row, v);
                Recording.LiveFieldMean = live;
                Form->Button_AutoCalibABCClick();
                for (int row : {1, 2}) {
                    double back = 0;
                    ASSERT_TRUE(TryStrToFloat(Cell(3, row), back)) << Cell(3, row);
                    EXPECT_NEAR(back, std::trunc(live - v), std::fabs(v) * 1e-14) << Cell(3, row);
                }
            }
        }
    }
}

TEST_F(MonitorOptionFormTest, AbcTableIsCheckedAsACellIsCommittedAndAsTheUserLeavesIt)
{
    Load();
    ShowActive();
    // A divisor of 0, committed with Enter.
    TypeIntoCell(2, 3, "0", true);
    EXPECT_EQ(Cell(2, 3), "[???]0");
    EXPECT_TRUE(TMonitorOptionForm::IsRed(Form->Table_Abgleich));
    EXPECT_EQ(Hint(), T(1225));
    EXPECT_EQ(Form->ErrorCount, 1);
    TypeIntoCell(2, 3, "2", true);
    EXPECT_EQ(Cell(2, 3), "2");
    EXPECT_FALSE(TMonitorOptionForm::IsRed(Form->Table_Abgleich));
    EXPECT_EQ(Form->ErrorCount, 0);

    // A factor typed, and the user goes on to another input with the
    // cell's editor still open.
    TypeIntoCell(1, 4, "x", false);
    Click(Form->Edit_Material);
    ASSERT_EQ(QApplication::focusWidget(), Form->Edit_Material);
    EXPECT_EQ(Cell(1, 4), "[???]x");
    EXPECT_EQ(Hint(), T(1225));
    EXPECT_EQ(Form->ErrorCount, 1);
    Click(Form->Button_Save);
    EXPECT_TRUE(Form->isVisible()) << "no save while the table is red";
}

// A factor so large, or a divisor so small, that a reading of one count is
// recorded beyond the largest real is refused at the table as the user
// types it; a set whose readings are finite however large its factor is
// taken and saved.
TEST_F(MonitorOptionFormTest, AbcSetsThatRecordNoFiniteValueAreRefused)
{
    Load();
    ShowActive();
    QTableWidget* table = Form->Table_Abgleich;
    auto type = [&](int column, const std::string& text) {
        UserClick(table->viewport(), table->visualItemRect(table->item(3, column)).center());
        ASSERT_EQ(table->currentColumn(), column);
        UserKey(table, Qt::Key_F2);
        UserKey(table, Qt::Key_A, Qt::ControlModifier);
        UserType(table, text);
        UserKey(table, Qt::Key_Return);
    };
    struct Case {
        const char *a, *b, *c;
        bool taken;
    };
    const Case cases[] = {
        {"1e308", "1e10", "0", true},
        {"1e308", "1e-10", "0", false},
        {"-1.7976931348623157e308", "0.5", "0", false},
        {"1.7976931348623157e308", "1.7976931348623157e308", "0", true},
        {"1e19", "1e-289", "0", true},
        {"1e308", "1", "1e308", false},
        {"-1e308", "1", "1e308", true},
        {"5e-324", "1e-300", "-1.7976931348623157e308", true},
        {"1e300", "5e-324", "0", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.a) + " / " + k.b + " + " + k.c);
        // The factor last, over a divisor of 1 and the offset typed first,
        // so that only the whole set can be refused.
        type(1, "1");
        type(2, "1");
        type(3, k.c);
        type(2, k.b);
        type(1, k.a);
        EXPECT_EQ(TMonitorOptionForm::IsRed(table), !k.taken);
        EXPECT_EQ(Cell(1, 3), k.taken ? std::string(k.a) : std::string("[???]") + k.a);
        EXPECT_EQ(Form->ErrorCount, k.taken ? 0 : 1);
        if (!k.taken) {
            EXPECT_EQ(Hint(), T(1225));
            type(2, "1");
            type(1, "1");
            EXPECT_FALSE(TMonitorOptionForm::IsRed(table));
            EXPECT_EQ(Form->ErrorCount, 0);
        }
    }
    // The last set taken is saved as typed.
    type(1, "1e308");
    type(2, "1e10");
    type(3, "0");
    UserClick(Form->Button_Save);
    ASSERT_FALSE(Form->isVisible());
    EXPECT_DOUBLE_EQ(Form->Factors.Get(2), 1e308);
    EXPECT_DOUBLE_EQ(Form->Divisors.Get(2), 1e10);
}

TEST_F(MonitorOptionFormTest, AbcTableHeaderStaysAndTheTableIsEnteredOnTheFirstSensor)
{
    Load();
    ShowActive();
    QTableWidget* table = Form->Table_Abgleich;
    // Reached with Tab, the table's keys go to the first sensor's factor.
    Form->ComboBox_Visualisation->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), table);
    Key(Qt::Key_7, QStringLiteral("7"));
    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Cell(0, 0), "ID[hex]");
    EXPECT_EQ(Cell(1, 1), "7");
    // A click on a header cell and keys typed there change no header.
    Click(table->viewport(), table->visualItemRect(table->item(0, 2)).center());
    Key(Qt::Key_3, QStringLiteral("3"));
    Key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Cell(2, 0), "b");
    EXPECT_EQ(Form->ErrorCount, 0);
}

TEST_F(MonitorOptionFormTest, TypedLengthStaysWhenTheUserEntersAnotherInput)
{
    Load([this](COptionen& o) {
        o.ProjectPath = ProjectDir;
        o.EnableArchiv = 1;
        o.DimX = 10;
        o.Overlap = 0;
        o.SensorIdFirst = 0x10;
        o.SensorIdLast = 0x13;
    });
    ShowActive();
    Click(Form->Edit_x);
    Type("20");
    for (QWidget* next : {static_cast<QWidget*>(Form->Edit_Material), static_cast<QWidget*>(Form->Edit_overlap)}) {
        Click(next);
        EXPECT_EQ(GetText(Form->Edit_x), "20");
    }
    Click(Form->Button_Save);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Optionen->DimX, 20);
}

// Blanks typed around a coefficient: the saved table reads back with every
// coefficient in its own row.
TEST_F(MonitorOptionFormTest, CoefficientsTypedWithBlanksReadBackInTheirRows)
{
    Load([](COptionen& o) {
        o.Factor.clear();
        o.Divisor.clear();
        o.Offset.clear();
    });
    ShowActive();
    TypeIntoCell(2, 2, "2 ", true);
    TypeIntoCell(2, 3, " 3", true);
    TypeIntoCell(3, 2, " 7 ", true);
    EXPECT_EQ(Form->ErrorCount, 0);
    Click(Form->Button_Save);
    ASSERT_FALSE(Form->isVisible());
    const double divisors[] = {1, 2, 3, 1, 1};
    const double offsets[] = {0, 7, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(Form->Divisors.Get(i), divisors[i]) << i;
        EXPECT_DOUBLE_EQ(Form->Offsets.Get(i), offsets[i]) << i;
    }
    TStringList items;
    SplitString(Optionen->Divisor, ' ', items);
    EXPECT_EQ(items.Count(), 32);
    EXPECT_EQ(Optionen->Divisor.find("  "), std::string::npos);
    // A table an older save stored with a doubled blank reads back in its
    // rows too.
    Load([](COptionen& o) { o.Divisor = "1 2  3 1"; });
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(Form->Divisors.Get(i), divisors[i]) << i;
    EXPECT_EQ(Cell(2, 3), "3");
}

// The names of a recording (material, place, firm, person) go into the
// settings, into every archive file and the material into the archive
// folder's name, all of them Windows-1252: a name with a character 1252
// lacks is refused with a message naming it and nothing is taken, instead
// of a "?" in its place; a name of 1252 characters is taken as typed.
TEST_F(MonitorOptionFormTest, ANameWithACharacterBeyondTheFilesIsRefusedNotChanged)
{
    Load([this](COptionen& o) {
        o.ProjectPath = ProjectDir;
        o.ArchivMaterial = "Estrich";
        o.ArchivLocation = "Keller";
        o.ArchivFirma = "Bau";
        o.ArchivPerson = "Anna";
    });
    ShowActive();
    const QString czech = QStringLiteral("Dvo\u0159\u00E1k");
    for (QLineEdit* edit : {Form->Edit_Material, Form->Edit_Ort, Form->Edit_FA, Form->Edit_Person}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        Load();
        UserClick(edit);
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(edit, czech);
        Dialogs.Clear();
        UserClick(Form->Button_Save);
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_NE(Dialogs.Last().Text.find(QStringToFileName(QStringLiteral("\u0159"))), std::string::npos)
            << Dialogs.Last().Text;
        EXPECT_EQ(Optionen->ArchivMaterial, "Estrich");
        EXPECT_EQ(Optionen->ArchivLocation, "Keller");
        EXPECT_EQ(Optionen->ArchivFirma, "Bau");
        EXPECT_EQ(Optionen->ArchivPerson, "Anna");
        EXPECT_EQ(edit->text(), czech) << "the typed name stays for a correction";
    }
    Load();
    UserClick(Form->Edit_Material);
    UserKey(Form->Edit_Material, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(Form->Edit_Material, QStringLiteral("Gro\u00DF \u00C4 \u20AC"));
    Dialogs.Clear();
    UserClick(Form->Button_Save);
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    EXPECT_EQ(Optionen->ArchivMaterial, "Gro\xDF \xC4 \x80");
}

// Raster, trigger period, length and overlap are whole numbers of the
// settings: a typed number beyond them is refused at its box with the bound
// it passes, and the settings keep what they held; the largest and the
// smallest that fit are taken as typed.
TEST_F(MonitorOptionFormTest, TypedNumbersBeyondAWholeNumberAreRefusedAtTheirBox)
{
    std::string minimum = T(972);
    while (!minimum.empty() && minimum.back() == ' ')
        minimum.pop_back();
    const std::string above = T(1222) + " 2147483647";
    const std::string below = minimum + " -2147483648";
    const double dblMax = std::numeric_limits<double>::max();
    struct Row {
        QLineEdit* edit;
        std::string text;
        std::string hint;
    };
    const Row rows[] = {
        {Form->Edit_RasterX, "1e10", above},
        {Form->Edit_RasterY, "3e9", above},
        {Form->Edit_Triggervalue, "2147483648", above},
        {Form->Edit_RasterX, "-2147483649", below},
        {Form->Edit_RasterY, FloatToStr(9.2e18), above},
        {Form->Edit_Triggervalue, FloatToStr(-1e19), below},
        {Form->Edit_RasterX, FloatToStr(dblMax), above},
        {Form->Edit_RasterY, FloatToStr(-dblMax), below},
        {Form->Edit_Triggervalue, FloatToStr(1e15), above},
        {Form->Edit_x, FloatToStr(1e19), T(1222) + " 100"},
        {Form->Edit_x, FloatToStr(-dblMax), T(1214)},
        {Form->Edit_overlap, FloatToStr(dblMax), T(1222) + " 5"},
        {Form->Edit_overlap, FloatToStr(-9.2e18), T(1214)},
    };
    auto load = [this] {
        Load([](COptionen& o) {
            o.SensorIdFirst = 0x10;
            o.SensorIdLast = 0x13;
            o.EnableArchiv = 0;
            o.DimX = 10;
            o.Overlap = 2;
            o.RasterX = 100;
            o.RasterY = 50;
            o.MonitorTrigger = 2;
            o.MonitorTriggerValue = 500;
        });
    };
    auto type = [](QLineEdit* edit, const std::string& text) {
        UserClick(edit);
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(edit, QString::fromStdString(text));
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.edit->objectName().toStdString() + " " + r.text);
        load();
        ShowActive();
        type(r.edit, r.text);
        UserClick(Form->Button_Save);
        EXPECT_TRUE(Form->isVisible());
        EXPECT_EQ(Hint(), r.hint);
        EXPECT_EQ(Optionen->RasterX, 100);
        EXPECT_EQ(Optionen->RasterY, 50);
        EXPECT_EQ(Optionen->MonitorTriggerValue, 500);
        EXPECT_EQ(Optionen->DimX, 10);
        EXPECT_EQ(Optionen->Overlap, 2);
        Form->hide();
    }
    load();
    ShowActive();
    type(Form->Edit_RasterX, "2147483647.9");
    type(Form->Edit_RasterY, "-2147483648");
    type(Form->Edit_Triggervalue, "2147483647");
    UserClick(Form->Button_Save);
    EXPECT_FALSE(Form->isVisible()) << Hint();
    EXPECT_EQ(Optionen->RasterX, 2147483647);
    EXPECT_EQ(Optionen->RasterY, -2147483647 - 1);
    EXPECT_EQ(Optionen->MonitorTriggerValue, 2147483647);
}

} // namespace
