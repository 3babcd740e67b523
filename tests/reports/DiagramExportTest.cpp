// The diagram branch: the value list, data or picture, print colours.
#include "modules/CControlBoxForm.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "reports/DiagramExport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

namespace {

using DiagramExport = ReportTest;

// The diagram page: three channel series of 100 values, x = i.
struct DiagramPage {
    CChart chart;
    CChartSeries channels[3] = {CChartSeries(SeriesKind::Line), CChartSeries(SeriesKind::Line),
        CChartSeries(SeriesKind::Line)};
    DiagramListSeries listed;
    DiagramPage()
    {
        chart.resize(300, 200);
        for (int s = 0; s < 3; ++s) {
            for (int i = 0; i < 100; ++i)
                channels[s].AddXY(i, 10 * s + i * 0.5);
            chart.AddSeries(&channels[s]);
            listed.Channels.push_back(&channels[s]);
        }
    }
};

std::vector<std::string> DiagramLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

TEST_F(DiagramExport, ValueListRowsColumnsDateTimesAndTheMeanAlignedToTheEnd)
{
    SetFormatSettings(FormatSettings::English());
    DiagramPage page;
    ASSERT_TRUE(DiagramHasValues(page.chart));
    std::string text = DiagramValueList(page.chart, page.listed);
    EXPECT_NE(text.substr(text.size() - 2), "\r\n");
    auto lines = DiagramLines(text);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[0], "0\t0\t10\t20");
    EXPECT_EQ(lines[99], "99\t49.5\t59.5\t69.5");

    // An inactive series and one that is not listed give no column; the
    // mean series of 80 values fills rows 20 to 99.
    page.channels[1].SetActive(false);
    CChartSeries other(SeriesKind::Line), mean(SeriesKind::Line);
    for (int i = 0; i < 100; ++i)
        other.AddXY(i, -1);
    for (int i = 0; i < 80; ++i)
        mean.AddXY(i, 1000 + i);
    page.chart.AddSeries(&other);
    page.chart.AddSeries(&mean);
    page.listed.Mean = &mean;
    lines = DiagramLines(DiagramValueList(page.chart, page.listed));
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[19], "19\t9.5\t29.5\t");
    EXPECT_EQ(lines[20], "20\t10\t30\t1000");
    EXPECT_EQ(lines[99], "99\t49.5\t69.5\t1079");

    // Date-time x: date TAB time TAB the number. The channels of a
    // record share its time.
    page.channels[0].SetXDateTime(true);
    const TDateTime when = EncodeDate(2013, 5, 31) + EncodeTime(14, 5, 59, 0);
    for (CChartSeries& channel : page.channels)
        channel.SetXValue(0, when);
    lines = DiagramLines(DiagramValueList(page.chart, page.listed));
    EXPECT_EQ(lines[0].substr(0, 20), "31/05/2013\t14:05:59\t");

    CChart empty;
    EXPECT_FALSE(DiagramHasValues(empty));
}

TEST_F(DiagramExport, AMissingValueLeavesItsCellEmptyAndTheOthersOnTheirRecordsRows)
{
    SetFormatSettings(FormatSettings::English());
    // Channels as an opened value vector fills them: a record without a
    // value gives that channel no point. Channel 0 misses record 1,
    // channel 1 misses records 0 and 3.
    CChart chart;
    CChartSeries channels[2] = {CChartSeries(SeriesKind::Line), CChartSeries(SeriesKind::Line)};
    DiagramListSeries listed;
    for (int record = 0; record < 4; ++record) {
        if (record != 1)
            channels[0].AddXY(10 + record, 100 + record);
        if (record != 0 && record != 3)
            channels[1].AddXY(10 + record, 200 + record);
    }
    // A channel in use without any value gives a column of empty cells.
    CChartSeries unused(SeriesKind::Line);
    for (CChartSeries* channel : {&channels[0], &channels[1], &unused}) {
        chart.AddSeries(channel);
        listed.Channels.push_back(channel);
    }
    EXPECT_EQ(DiagramLines(DiagramValueList(chart, listed)),
              (std::vector<std::string>{"10\t100\t\t", "11\t\t201\t", "12\t102\t202\t", "13\t103\t\t"}));
}

TEST_F(DiagramExport, EveryElementIsADetailPictureInBlackOnWhite)
{
    DiagramPage page;
    page.channels[2].SetSeriesColor(Qt::white);
    // Free or fixed axes alike: the element holds a picture it can draw,
    // print and store.
    for (bool fixedVisibleAxis : {false, true}) {
        page.chart.LeftAxis().SetAutomatic(!fixedVisibleAxis);
        page.chart.LeftAxis().SetVisible(true);
        CReportElement element;
        DiagramToElement(page.chart, element);
        EXPECT_EQ(element.Kind, rekDiagramSection);
        EXPECT_TRUE(element.DataLoaded);
        EXPECT_EQ(element.Parameter1, 0);
        const QRect area = page.chart.ScreenLayout().Plot;
        EXPECT_EQ(element.Rect.Width(), 3 * area.width());
        EXPECT_EQ(element.Rect.Height(), 3 * area.height());
        EXPECT_EQ(element.Caption, "Liniendiagram (detail view)");
        ASSERT_NE(element.Picture(), nullptr);
        EXPECT_EQ(element.Picture()->size(), QSize(3 * area.width(), 3 * area.height()));
    }
    const DiagramPrintCopy copy = BuildDiagramPrintCopy(page.chart);
    ASSERT_EQ(copy.Chart->SeriesCount(), 3);
    EXPECT_EQ(copy.Chart->Series(2)->SeriesColor(), QColor(Qt::black));
    EXPECT_EQ(copy.Chart->BackColor(), QColor(Qt::white));
    EXPECT_EQ(page.channels[2].SeriesColor(), QColor(Qt::white)); // the source is not changed

    QTemporaryDir dir;
    std::string path;
    ASSERT_TRUE(DiagramToFile(page.chart, dir.path().toStdString(), path));
    EXPECT_EQ(path, dir.path().toStdString() + "/ExportDiagram0001.bmp");
}

TEST_F(DiagramExport, TheClipboardTakesAPictureOrTheValueListAsTheUserChooses)
{
    ASSERT_TRUE(CreateControlBox());
    TControlBox* box = ControlBox; // the box asked; another stands in while it waits
    DiagramPage page;
    CChart empty;
    EXPECT_FALSE(DiagramToClipboard(empty, page.listed)); // nothing asked

    for (int button : {2, 1}) {
        QGuiApplication::clipboard()->clear();
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [button, box] {
            if (box->isVisible() && box->ResultCode == 0)
                (button == 1 ? box->Button_Left : box->Button_Right)->click();
        });
        answer.start();
        ASSERT_TRUE(DiagramToClipboard(page.chart, page.listed));
        if (button == 2)
            EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("0\t0\t10\t20\r\n"));
        else
            EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    }
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(ControlBox, box);
    delete box;
    ControlBox = nullptr;
}
