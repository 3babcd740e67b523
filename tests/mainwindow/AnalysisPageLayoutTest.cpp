// The analysis page as the user sees it in the main window: the panel in
// front hides the parameter rows of the method before, the result lines of
// a run are shown whole in both languages and at a smaller window, and the
// histogram's marks stay within its chart.
#include "tests/analysis/AnalysisFields.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/UserInput.h"

#include "analysis/OfflineAnalysePart.h"
#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "recording/MonitorPart.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "views/InputValue.h"
#include "views/Messfeld2DPlot.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QFontMetrics>
#include <QImage>
#include <QScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMenuEnglish = 1;
constexpr int kMenuGerman = 2;

class AnalysisPageLayout : public MainWindowTest {
protected:
    // The window shown (at size, when given) in language; a project field
    // of two layers with quantity 1 and a colour profile (of columns x rows
    // cells of value) loaded on the 2D sheet as the project tree loads it.
    void LoadField(int language, QSize size = QSize(), int columns = 20, int rows = 12,
                   std::function<double(int, int)> value = [](int c, int r) { return 200 + c * 40 + r * 25; },
                   const CFarbProfil* profile = nullptr)
    {
        CreateAndShow();
        if (size.isValid())
            MainForm->resize(size);
        MainForm->SpracheSubMenue_x[language]->trigger();
        Application->ProcessMessages();
        ASSERT_EQ(Optionen->Language, language);
        auto project = std::make_unique<CQelDatei>("");
        project->FileName = projects_ + "/wand.qel";
        auto* field = new CMessfeld();
        MakeAnalysisField(*field, columns, rows, 2, value);
        for (CLayer* layer : field->Layers) {
            layer->ColorProfile.AutoScale(200, 1600, 0x0000FF, 0xFF0000);
            if (profile)
                layer->ColorProfile = *profile;
        }
        if (profile)
            field->ColorProfile = *profile;
        field->SelectLayer(-1);
        field->SetDimensions(1900, 550, 0, 0);
        unsigned error = 0;
        field->Consistent = field->CheckConsistency(error);
        project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
        MainForm->Workspace.SetCurrentProjectFile(MainForm->Workspace.AdoptProjectFile(std::move(project)));
        SetActiveSheet(MainForm->Views->Page2DPlot);
        ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
        Application->ProcessMessages();
    }
    // The user takes the method list and steps to method with the keys.
    void ChooseMethod(int method)
    {
        QComboBox* combo = Page().OfflineAnalyse_ComboboxMethodes;
        combo->setFocus();
        while (combo->currentIndex() != method) {
            const int before = combo->currentIndex();
            UserKey(combo, before < method ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(combo->currentIndex(), before);
        }
        Application->ProcessMessages();
    }
    // A field of columns x rows points in one layer, width x height mm
    // large, open with the 2D sheet in front; the analysis is still to load.
    CMessfeld* OpenLargeField(int columns, int rows, int width, int height, const std::function<double(int, int)>& value)
    {
        CreateAndShow();
        auto project = std::make_unique<CQelDatei>("");
        project->FileName = projects_ + "/gross.qel";
        auto* field = new CMessfeld();
        MakeAnalysisField(*field, columns, rows, 1, value);
        field->CurrentLayer->ColorProfile.AutoScale(200, 1800, 0x0000FF, 0xFF0000);
        field->SelectLayer(-1);
        field->SetDimensions(width, height, 0, 0);
        unsigned error = 0;
        field->Consistent = field->CheckConsistency(error);
        project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
        MainForm->Workspace.SetCurrentProjectFile(MainForm->Workspace.AdoptProjectFile(std::move(project)));
        SetActiveSheet(MainForm->Views->Page2DPlot);
        return field;
    }
    COfflineAnalysePart& Page() const { return *MainForm->Analyse; }
    QWidget* PageWidget() const { return Page().PageOfflineAnalyse; }
};

// What the user sees at the middle of widget: the topmost widget of the page
// there lies within holder.
bool SeenWithin(QWidget* page, QWidget* widget, QWidget* holder)
{
    const QWidget* top = page->childAt(widget->mapTo(page, widget->rect().center()));
    return top && (top == holder || holder->isAncestorOf(top));
}

TEST_F(AnalysisPageLayout, ThePanelInFrontHidesTheRowsOfTheMethodBefore)
{
    ASSERT_NO_FATAL_FAILURE(LoadField(kMenuGerman));
    // Degree of moisture of a quantity without saturation: the linear rows
    // with the save row at the bottom.
    ChooseMethod(3);
    ASSERT_EQ(Page().ParamEditors.size(), 5u);
    ASSERT_TRUE(Page().RowShown(4));
    for (int method : {0, 1}) {
        ChooseMethod(method);
        QWidget* front = method == 0 ? Page().OfflineAnalyse_InfoPanel : Page().OfflineAnalyse_DiagramPanel;
        for (const auto& row : Page().ParamEditors)
            for (QWidget* part : {static_cast<QWidget*>(row->Label), static_cast<QWidget*>(row->Combo)})
                EXPECT_TRUE(SeenWithin(PageWidget(), part, front))
                    << "method " << method << ": " << part->metaObject()->className() << " at "
                    << part->mapTo(PageWidget(), QPoint()).y();
    }
}

// The parameter rows of every method with rows, in both languages: each
// caption lies whole in the panel and no combo box covers any of it.
TEST_F(AnalysisPageLayout, TheParameterCaptionsAreUncoveredOnTheScreen)
{
    for (int language : {kMenuGerman, kMenuEnglish}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(LoadField(language));
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add("Mittel 3 3 0 0 0 1 1 1 1 1 1 1 1 1");
        QWidget* panel = Page().OfflineAnalyse_MethodParams;
        for (int method : {3, 4, 5, 6, 7}) {
            SCOPED_TRACE(method);
            ChooseMethod(method);
            if (method == 4) {
                // A filter chosen: its formula and mask rows join.
                UserStepComboTo(Page().ParamEditors.at(0)->Combo, 0);
                Application->ProcessMessages();
            }
            ASSERT_TRUE(panel->isVisible());
            int captions = 0;
            for (const auto& row : Page().ParamEditors) {
                const QLabel* caption = row->Label;
                if (!caption->isVisible() || caption->text().isEmpty())
                    continue;
                ++captions;
                const QRect place = caption->geometry();
                EXPECT_TRUE(panel->rect().contains(place)) << caption->text().toStdString();
                EXPECT_GE(place.width(), QFontMetrics(caption->font()).horizontalAdvance(caption->text()))
                    << caption->text().toStdString();
                for (const QComboBox* box : panel->findChildren<QComboBox*>())
                    if (box->isVisible()) {
                        EXPECT_FALSE(box->geometry().intersects(place))
                            << caption->text().toStdString() << " under a box at " << box->y();
                    }
            }
            EXPECT_GT(captions, 0);
        }
        Application->DestroyForms();
    }
}

// A result line is whole in the page when its text fits its width and the
// line lies within the page and its panel.
std::string CutLine(const QLabel* line, const QWidget* page)
{
    const int textWidth = QFontMetrics(line->font()).horizontalAdvance(line->text());
    const QPoint right = line->mapTo(page, QPoint(line->width(), line->height()));
    if (textWidth > line->contentsRect().width() || right.x() > page->width()
        || line->y() + line->height() > line->parentWidget()->height())
        return line->text().toStdString() + " (" + std::to_string(textWidth) + " of "
               + std::to_string(line->contentsRect().width()) + " pixels, right edge " + std::to_string(right.x())
               + " of " + std::to_string(page->width()) + ")";
    return {};
}

// The spatial filter's rows make the control panel lower; the recording
// page, taken after leaving the analysis, has its whole status in view.
TEST_F(AnalysisPageLayout, TheRecordingPageAfterASpatialFilterShowsItsWholeStatus)
{
    ASSERT_NO_FATAL_FAILURE(LoadField(kMenuGerman));
    ChooseMethod(4);
    MainForm->Analyse_Submenu_ModusBeenden->trigger();
    Application->ProcessMessages();
    ASSERT_EQ(MainForm->Mode, 0);
    UserClick(MainForm->ModeButton_Monitor);
    Application->ProcessMessages();
    ASSERT_EQ(MainForm->Mode, 1);
    for (QLabel* label : {MainForm->Monitor->Label_Space, MainForm->Monitor->Label_Archivefile}) {
        const QRect shown(label->mapTo(MainForm->ControlPanel, QPoint()), label->size());
        EXPECT_TRUE(MainForm->ControlPanel->contentsRect().contains(shown))
            << label->objectName().toStdString() << " at " << shown.y() << " to " << shown.bottom() << " of "
            << MainForm->ControlPanel->height();
    }
}

TEST_F(AnalysisPageLayout, TheResultLinesOfARunAreWholeInBothLanguagesAndAtASmallerWindow)
{
    struct Case {
        int Language;
        QSize Size;
    };
    for (const Case c : {Case{kMenuGerman, QSize()}, Case{kMenuEnglish, QSize()}, Case{kMenuGerman, QSize(800, 600)},
                         Case{kMenuEnglish, QSize(800, 600)}}) {
        SCOPED_TRACE(std::to_string(c.Language) + " " + std::to_string(c.Size.width()));
        ASSERT_NO_FATAL_FAILURE(LoadField(c.Language, c.Size));
        // Average variance over the one record: the info panel's lines.
        ChooseMethod(1);
        UserClick(Page().Button_StartOfflineAnalyse);
        ASSERT_NE(Page().Label_Green->text().indexOf(':'), -1);
        ASSERT_FALSE(Page().OfflineAnalyse_InfoPanel->isHidden());
        for (const QLabel* line : {Page().Label_Blue, Page().Label_Red, Page().Label_Green})
            EXPECT_EQ(CutLine(line, PageWidget()), "");
        Application->DestroyForms();
    }
}

TEST_F(AnalysisPageLayout, TheHistogramsMarksStayWithinItsChart)
{
    ASSERT_NO_FATAL_FAILURE(LoadField(kMenuGerman));
    ChooseMethod(2);
    UserClick(Page().Button_StartOfflineAnalyse);
    CChart& chart = *Page().OfflineAnalyse_Chart;
    int marks = 0;
    for (const CChartSeries* series : {Page().Series_MW.get(), Page().Series_MAX.get()}) {
        const QFontMetrics metrics(series->TextMarks().Font);
        for (int i = 0; i < series->Count(); ++i) {
            const QString label = QString::fromStdString(series->Label(i)).trimmed();
            if (label.isEmpty())
                continue;
            ++marks;
            const int x = chart.BottomAxis().CalcPosValue(series->XValue(i));
            const int y = chart.LeftAxis().CalcPosValue(series->YValue(i));
            // The label stands above its point, as the chart draws it.
            const int labelTop = y - metrics.height() - 3;
            EXPECT_GE(labelTop, 0) << label.toStdString();
            EXPECT_LE(y, chart.height()) << label.toStdString();
            EXPECT_TRUE(x >= 0 && x <= chart.width()) << label.toStdString();
        }
    }
    EXPECT_GT(marks, 3) << "bars, thresholds and the three markers";
}

// The labels a chart writes for series: each label with the place the
// chart writes it.
std::vector<std::pair<std::string, QRect>> WrittenLabels(CChart& chart, const std::vector<const CChartSeries*>& series)
{
    std::vector<std::pair<std::string, QRect>> written;
    for (const CChartSeries* s : series)
        for (int i = 0; i < s->Count(); ++i) {
            const QRect place = chart.MarkTextRect(*s, i);
            if (!place.isEmpty())
                written.emplace_back(s->Label(i), place);
        }
    return written;
}

// A histogram of many classes at the window's size and at a smaller one:
// no label runs into another, and the marks of minimum, mean and maximum
// are written.
TEST_F(AnalysisPageLayout, TheHistogramsLabelsKeepClearOfEachOther)
{
    ASSERT_NO_FATAL_FAILURE(LoadField(kMenuGerman));
    ChooseMethod(2);
    UserClick(Page().Button_StartOfflineAnalyse);
    for (const QSize size : {QSize(), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        if (size.isValid()) {
            MainForm->resize(size);
            Application->ProcessMessages();
        }
        CChart& chart = *Page().OfflineAnalyse_Chart;
        const auto written = WrittenLabels(chart, {Page().Series_MW.get(), Page().Series_MAX.get()});
        for (size_t a = 0; a < written.size(); ++a)
            for (size_t b = a + 1; b < written.size(); ++b)
                EXPECT_FALSE(written[a].second.intersects(written[b].second))
                    << written[a].first << " / " << written[b].first;
        int marks = 0;
        for (const auto& [text, place] : written)
            for (int id : {1828, 1829, 1830})
                if (text.rfind(Optionen->GetText(id) + "(", 0) == 0)
                    ++marks;
        EXPECT_EQ(marks, 3);
    }
}

// Readings spread around 2600 with a deviation of 900, the same at every
// run: a normal spread from two uniform ones of a fixed sequence.
double SpreadReading(int c, int r)
{
    const unsigned seed = static_cast<unsigned>(c) * 2654435761u ^ static_cast<unsigned>(r) * 40503u;
    const double u = ((seed * 1103515245u + 12345u) % 65521u + 1) / 65522.0;
    const double v = ((seed * 214013u + 2531011u) % 65519u) / 65519.0;
    return 2600 + 900 * std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
}

// A histogram of 300 000 readings in classes of 1000 up to 6000, at the
// window's own size and at 1280 x 1000, and one of readings at both ends
// of the range of reals: every bar's count, every class limit and the
// three marks are written whole within the plot (over no axis label, cut
// at no edge) and clear of each other.
TEST_F(AnalysisPageLayout, EveryLabelTheHistogramOwesIsWrittenWholeAndClear)
{
    CFarbProfil thousands;
    for (int limit = 0; limit <= 6000; limit += 1000)
        thousands.InsertThreshold(limit, 0x00FF00 + limit / 100);
    const struct {
        const char* name;
        QSize size;
        int columns, rows;
        double (*value)(int, int);
    } cases[] = {
        {"spread, own size", QSize(), 600, 500, SpreadReading},
        {"spread, 1280 x 1000", QSize(1280, 1000), 600, 500, SpreadReading},
        {"ends of the range", QSize(), 20, 12,
         [](int c, int r) { return (c + r) % 3 == 0 ? -DBL_MAX : (c + r) % 3 == 1 ? DBL_MAX : 2600.0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(LoadField(kMenuGerman, c.size, c.columns, c.rows, c.value, &thousands));
        ChooseMethod(2);
        UserClick(Page().Button_StartOfflineAnalyse);
        CChart& chart = *Page().OfflineAnalyse_Chart;
        const QRect plot = chart.ChartRect();
        const CChartSeries& bars = *Page().Series_MAX;
        ASSERT_EQ(bars.Count(), static_cast<int>(thousands.Entries.size()));
        for (int k = 0; k < bars.Count(); ++k) {
            EXPECT_NE(QString::fromStdString(bars.Label(k)).trimmed().toStdString(), "") << "bar " << k;
            const QRect place = chart.MarkTextRect(bars, k);
            EXPECT_TRUE(plot.contains(place)) << bars.Label(k);
        }
        // The class limits are the first points of the marks' series.
        for (int k = 0; k + 1 < bars.Count(); ++k)
            EXPECT_FALSE(chart.MarkTextRect(*Page().Series_MW, k).isEmpty()) << "limit " << k;
        const auto written = WrittenLabels(chart, {Page().Series_MW.get(), Page().Series_MAX.get()});
        int marks = 0;
        for (const auto& [text, place] : written) {
            EXPECT_TRUE(plot.contains(place)) << text;
            for (int id : {1828, 1829, 1830})
                marks += text.rfind(Optionen->GetText(id) + "(", 0) == 0;
        }
        EXPECT_EQ(marks, 3);
        for (size_t a = 0; a < written.size(); ++a)
            for (size_t b = a + 1; b < written.size(); ++b)
                EXPECT_FALSE(written[a].second.intersects(written[b].second))
                    << written[a].first << " / " << written[b].first;
        Application->DestroyForms();
    }
}

// The object counter over objects of every size from 1 to 60 cells, one of
// each: no spike's label runs into another's.
TEST_F(AnalysisPageLayout, TheObjectCountersLabelsKeepClearOfEachOther)
{
    // Column 2k holds a bar of k cells above the limit.
    ASSERT_NO_FATAL_FAILURE(LoadField(kMenuGerman, QSize(), 122, 61,
                                      [](int c, int r) { return c % 2 == 0 && r < c / 2 ? 3000.0 : 0.0; }));
    ChooseMethod(7);
    ASSERT_EQ(Page().ParamEditors.size(), 2u);
    dialogs_.AnswerButton(MsgAnswer::Ok); // the number of objects
    UserClick(Page().Button_StartOfflineAnalyse);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_NE(dialogs_.Asked()[0].Text.find("60"), std::string::npos);
    CChart& chart = *Page().OfflineAnalyse_Chart;
    const auto written = WrittenLabels(chart, {Page().Series_MW.get()});
    EXPECT_GT(written.size(), 5u);
    for (size_t a = 0; a < written.size(); ++a)
        for (size_t b = a + 1; b < written.size(); ++b)
            EXPECT_FALSE(written[a].second.intersects(written[b].second))
                << written[a].first << " / " << written[b].first;
}

// The object counter names the chart's axis "Objektgröße" for its result;
// the name goes with the method: the histogram chosen next shows none.
TEST_F(AnalysisPageLayout, TheObjectSizeAxisNameGoesWithTheObjectCounter)
{
    ASSERT_NO_FATAL_FAILURE(LoadField(kMenuGerman, QSize(), 8, 6,
                                      [](int c, int r) { return c % 2 == 0 && r < 2 ? 3000.0 : 0.0; }));
    ChooseMethod(7);
    dialogs_.AnswerButton(MsgAnswer::Ok); // the number of objects
    UserClick(Page().Button_StartOfflineAnalyse);
    const CChartAxis& axis = Page().OfflineAnalyse_Chart->BottomAxis();
    ASSERT_EQ(axis.Title(), "Objektgr\xF6\xDF" "e");
    ChooseMethod(2);
    EXPECT_EQ(axis.Title(), "");
}

// The 2D map of a field far larger than the box, drawn to scale in the
// analysis mode: the box shows the map, not the empty picture around it.
TEST_F(AnalysisPageLayout, ALargeFieldsMapIsWhatTheBoxShowsFirst)
{
    const CMessfeld* field = OpenLargeField(400, 300, 39900, 14950, [](int c, int r) {
        return 1000 + 800 * std::sin(c / 30.0) * std::cos(r / 40.0);
    });
    ASSERT_TRUE(field->Consistent);
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    Application->ProcessMessages();
    ASSERT_NE(MainForm->Plot2D, nullptr);

    QLabel* image = MainForm->Views->SingleImage;
    const QSize box = MainForm->Views->BigImageScrollBox->viewport()->size();
    const QRect seen(-image->x(), -image->y(), box.width(), box.height());
    ASSERT_GT(image->height(), box.height()) << "the picture scrolls";
    EXPECT_TRUE(seen.intersects(MainForm->Plot2D->PlotRect));
    const QImage shown = image->grab(seen).toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
            colours.insert(shown.pixel(x, y));
    EXPECT_GT(colours.size(), 10u) << "the box shows the map's colours";
}

// A layer of more than a million cells, counted beside the drawing of its
// map when the analysis shows it on the 2D sheet: the figures are those of
// the layer counted on its own.
TEST_F(AnalysisPageLayout, ALargeLayersStatisticsAreTheLayersOwn)
{
    CMessfeld* field = OpenLargeField(1100, 1000, 109900, 99900, [](int c, int r) {
        return (c * 7 + r * 13) % 29 == 0 ? MF_NO_VALUE : 1000 + 800 * std::sin(c / 30.0) * std::cos(r / 40.0);
    });
    ASSERT_TRUE(Page().LoadOfflineAnalyse(0, 0));
    Application->ProcessMessages();
    ASSERT_NE(MainForm->Plot2D, nullptr);

    double mean = 0, median = 0, deviation = 0, lowest = 0, highest = 0;
    std::vector<double> classes, groups;
    const int count = field->CurrentLayer->ComputeStatistics(&mean, &median, &classes, &groups, &deviation, &lowest,
                                                             &highest);
    const auto& shown = Page().LayerStatistics;
    EXPECT_GT(count, 1000000);
    EXPECT_EQ(shown.Count, count);
    EXPECT_EQ(shown.Mean, mean);
    EXPECT_EQ(shown.StdDev, deviation);
    EXPECT_EQ(shown.Minimum, lowest);
    EXPECT_EQ(shown.Maximum, highest);
    EXPECT_EQ(shown.ClassCounts, classes);
    EXPECT_EQ(shown.GroupCounts, groups);
}

} // namespace
