#pragma once
// The analysis page on its own, with the settings object of a private
// program folder and a shell that records what the page asks of the main
// window; and archives of small fields written into the test's folder.
#include "analysis/OfflineAnalysePart.h"
#include "tests/app/SettingsTestSupport.h"

#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "platform/DateTime.h"
#include "platform/Tags.h"
#include "views/InputValue.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using AnalysisSheet = COfflineAnalysePart::ViewSheet;

// A 2D field of columns x rows and layers layers; cell (c, r) of layer l is
// value(c, r) + 1000 l. The header texts are those of the archive tests.
inline void MakeAnalysisField(CMessfeld& f, int columns, int rows, int layers,
                              const std::function<double(int, int)>& value, int quantity = 1)
{
    f.Init(layers > 1 ? MF_TYPE_2D_LAYERS : MF_TYPE_2D, columns, rows, layers, nullptr, false);
    f.Name = "Feld";
    f.Material = "Estrich";
    f.Location = "Halle";
    f.Company = "Quendra";
    f.Editor = "Kim";
    for (int c = 0; c < columns; ++c)
        f.XRuler[static_cast<size_t>(c)] = c * 100;
    for (int r = 0; r < rows; ++r)
        f.YRuler[static_cast<size_t>(r)] = r * 50;
    for (int l = layers - 1; l >= 0; --l) {
        f.SelectLayer(l);
        f.CurrentLayer->Quantity = quantity;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                f.Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = value(c, r) + 1000 * l;
    }
    f.SelectLayer(0);
}

// A time vector of records columns: date, time, [time point,] measurands,
// [text]; cell (w, a) of a measurand = w * 10 + a; a time point lies half a
// day after the date and time, so that a test sees which x was taken.
inline void MakeAnalysisVector(CMessfeld& f, const std::vector<int>& quantities, int records, double day = 0)
{
    const bool texts = !quantities.empty() && quantities.back() == QUANTITY_INFO_TEXT;
    f.Init(MF_TYPE_TIME_VECTOR, records, static_cast<int>(quantities.size()), 1, nullptr, texts);
    f.Name = "Vektor";
    f.Material = "Estrich";
    f.Location = "Halle";
    f.Company = "Quendra";
    f.Editor = "Kim";
    f.RowQuantities = quantities;
    for (size_t i = 0; i < quantities.size(); ++i) {
        f.RowNames.Put(static_cast<int>(i), "name" + std::to_string(i));
        f.RowUnits.Put(static_cast<int>(i), "unit" + std::to_string(i));
    }
    const int cells = texts ? static_cast<int>(quantities.size()) - 1 : static_cast<int>(quantities.size());
    f.Values.assign(static_cast<size_t>(records), CDoubleVector(static_cast<size_t>(cells), MF_NO_VALUE));
    f.ColumnTexts.Clear();
    for (int w = 0; w < records; ++w) {
        auto& column = f.Values[static_cast<size_t>(w)];
        column[0] = EncodeDate(2013, 5, 21) + day;
        column[1] = EncodeTime(14, 31 + w, 0, 0);
        for (int a = 2; a < cells; ++a)
            column[static_cast<size_t>(a)] =
                quantities[static_cast<size_t>(a)] == QUANTITY_TIME_STAMP ? column[0] + column[1] + 0.5 : w * 10 + a;
        if (texts)
            f.ColumnTexts.Add("t" + std::to_string(w));
    }
}

class AnalysisPageTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        WriteNormalIni();
        settings_ = Construct();
        Optionen = settings_.get();
        COfflineAnalysePart::Shell shell;
        shell.SetMode = [this](int mode) { Mode = mode; };
        shell.Vuz = [this](const std::string& line) { VuzLines.push_back(line); };
        shell.Archive = [this] { return Archive; };
        shell.ProjectFile = [this] { return Project; };
        shell.ForgetArchive = [this] { Archive = nullptr; };
        shell.ReleaseFieldNode = [this] {
            ++NodeReleases;
            Field = nullptr;
        };
        shell.SetCurrentField = [this](CMessfeld* field) { Field = field; };
        shell.Relayout = [this] { ++Relayouts; };
        shell.ActiveSheet = [this] { return Sheet; };
        shell.ShowSheet = [this](AnalysisSheet sheet) { Sheet = sheet; };
        shell.Refresh2DPlot = [this](int mode) { PlotModes.push_back(mode); };
        shell.Build3DView = [this] { ++Views3D; };
        shell.BuildTableView = [this](int options) { TableOptions.push_back(options); };
        shell.ShowPropsOfData = [this](bool on) { PropsOfData = on; };
        shell.ClearChannel = [this](int channel) {
            if (static_cast<int>(Channels.size()) <= channel)
                Channels.resize(static_cast<size_t>(channel) + 1);
            Channels[static_cast<size_t>(channel)].clear();
        };
        shell.AddChannelPoint = [this](int channel, double x, double y) {
            ASSERT_LT(channel, static_cast<int>(Channels.size()));
            Channels[static_cast<size_t>(channel)].emplace_back(x, y);
        };
        shell.LayoutDiagramPage = [] {};
        shell.AddDiagramValues = [this] { ++DiagramUpdates; };
        Page = std::make_unique<COfflineAnalysePart>(shell);
        Page->PageOfflineAnalyse->resize(600, 210);
        Page->Prepare();
    }

    void TearDown() override
    {
        Page.reset();
        Archives.clear();
        Optionen = nullptr;
        settings_.reset();
        SettingsTest::TearDown();
    }

    // Writes record number of the archive folder (created below Tmp) as a
    // project file of the fields; its field dates run on by a minute each.
    std::string RecordPath(const std::string& folder, int number) const
    {
        char sub[16], name[32];
        std::snprintf(sub, sizeof sub, "%06d", number / 1000 * 1000);
        std::snprintf(name, sizeof name, "%06d.qel", number);
        return Tmp / folder + "/" + sub + "/" + name;
    }
    void WriteRecord(const std::string& folder, int number, std::vector<std::unique_ptr<CMessfeld>> fields)
    {
        const std::string path = RecordPath(folder, number);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        CQelDatei file("");
        for (auto& field : fields) {
            field->Date = EncodeDate(2013, 5, 21) + EncodeTime(14, 31 + number, 0, 0);
            file.Fields.push_back(field.release());
        }
        ASSERT_TRUE(file.Save(path)) << path;
    }
    // An archive of records 2D fields of 4 x 3 cells and the given layers.
    CQelArchiv* Make2DArchive(int records, int layers = 1, const std::string& folder = "20130521_143005_Estrich")
    {
        for (int i = 0; i < records; ++i) {
            auto field = std::make_unique<CMessfeld>();
            MakeAnalysisField(*field, 4, 3, layers, [i](int c, int r) { return i * 100 + c * 10 + r; });
            std::vector<std::unique_ptr<CMessfeld>> fields;
            fields.push_back(std::move(field));
            WriteRecord(folder, i, std::move(fields));
        }
        return OpenArchive(folder);
    }
    CQelArchiv* OpenArchive(const std::string& folder)
    {
        std::filesystem::create_directories(Tmp / folder);
        Archives.push_back(std::make_unique<CQelArchiv>(Tmp / folder));
        Archives.back()->CheckFiles();
        return Archives.back().get();
    }

    std::string Caption(const QObject* control) const { return GetCaption(control); }
    std::string T(int id) const { return Optionen->GetText(id); }
    // Chooses method item of the method list as the user does.
    void ChooseMethod(int item)
    {
        Page->OfflineAnalyse_ComboboxMethodes->setCurrentIndex(item);
        Page->OfflineAnalyse_ComboboxMethodesChange(Page->OfflineAnalyse_ComboboxMethodes);
    }
    std::string RowText(size_t row) const
    {
        std::string text;
        Page->ParamEditors.at(row)->GetString(text);
        return text;
    }

    std::unique_ptr<COfflineAnalysePart> Page;
    std::vector<std::unique_ptr<CQelArchiv>> Archives;
    CQelArchiv* Archive = nullptr;
    CQelDatei* Project = nullptr;
    CMessfeld* Field = nullptr;
    AnalysisSheet Sheet = AnalysisSheet::Plot2D;
    int Mode = 0;
    int NodeReleases = 0;
    int Relayouts = 0;
    int Views3D = 0;
    int DiagramUpdates = 0;
    bool PropsOfData = true;
    std::vector<std::string> VuzLines;
    std::vector<int> PlotModes;
    std::vector<int> TableOptions;
    std::vector<std::vector<std::pair<double, double>>> Channels;

private:
    std::unique_ptr<COptionen> settings_;
};
