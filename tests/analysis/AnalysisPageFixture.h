#pragma once
// The analysis page on its own, with the settings object of a private
// program folder and a host that records what the page asks of the main
// window; and archives of small fields written into the test's folder.
#include "analysis/OfflineAnalysePart.h"
#include "tests/analysis/AnalysisFields.h"
#include "tests/support/NormalSettingsTest.h"

#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "platform/Chart.h"
#include "platform/DateTime.h"
#include "platform/StepProgress.h"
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

class AnalysisPageTest : public NormalSettingsTest {
protected:
    void SetUp() override
    {
        NormalSettingsTest::SetUp();
        // Eight channel panels, each reading back the points the page drew.
        ChannelChart = std::make_unique<CChart>();
        host_ = std::make_unique<Host>(*this);
        Page = std::make_unique<COfflineAnalysePart>(*host_, *host_);
        Page->PageOfflineAnalyse->resize(600, 210);
        Page->Prepare();
    }

    void TearDown() override
    {
        Page.reset();
        ResultFields.clear();
        ChannelChart.reset();
        Archives.clear();
        projects_.clear();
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
            file.Fields.push_back(std::move(field));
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

    // A project file (not on disk) holding a new field, which it owns; it
    // becomes the page's project source. Returns the field to fill.
    CMessfeld* ProjectField(const std::string& name = "p.qel")
    {
        projects_.push_back(std::make_unique<CQelDatei>(""));
        projects_.back()->FileName = Tmp / name;
        projects_.back()->Fields.push_back(std::make_unique<CMessfeld>());
        Project = projects_.back().get();
        return Project->Fields.back();
    }

    std::string Caption(const QObject* control) const { return GetCaption(control); }
    std::string T(int id) const { return Optionen->GetText(id); }
    // Chooses method item of the method list as the user does.
    void ChooseMethod(int item)
    {
        Page->OfflineAnalyse_ComboboxMethodes->setCurrentIndex(item);
        Page->OfflineAnalyse_ComboboxMethodesChange(Page->OfflineAnalyse_ComboboxMethodes);
    }
    // The user chooses item of row, or types text into it.
    void Choose(size_t row, int item)
    {
        Page->ParamEditors.at(row)->Combo->setCurrentIndex(item);
        Page->OfflineParamEditChange(Page->ParamEditors[row]->Combo);
    }
    void Type(size_t row, const std::string& text)
    {
        SetText(Page->ParamEditors.at(row)->Combo, text);
        Page->OfflineParamEditChange(Page->ParamEditors[row]->Combo);
    }
    std::string RowText(size_t row) const
    {
        std::string text;
        Page->ParamEditors.at(row)->GetString(text);
        return text;
    }

    // The main window as the page sees it: every call is recorded in the
    // fixture's members below.
    class Host : public CModeHost, public CAnalysisHost {
    public:
        explicit Host(AnalysisPageTest& test) : t(test) {}
        void EnterMode(int mode) override { t.Mode = mode; }
        void Vuz(const std::string& line) override { t.VuzLines.push_back(line); }
        CQelArchiv* AnalysedArchive() const override { return t.Archive; }
        CQelDatei* AnalysedProjectFile() const override { return t.Project; }
        void ForgetArchive() override { t.Archive = nullptr; }
        void ReleaseFieldNode() override
        {
            ++t.NodeReleases;
            t.Field = nullptr;
        }
        void ShowAnalysedField(CMessfeld* field) override { t.Field = field; }
        void Relayout() override { ++t.Relayouts; }
        AnalysisSheet ActiveViewSheet() const override { return t.Sheet; }
        void ShowViewSheet(AnalysisSheet sheet) override { t.Sheet = sheet; }
        void ShowAnalysisMap(int mode) override { t.PlotModes.push_back(mode); }
        void BuildAnalysis3DView() override { ++t.Views3D; }
        void BuildAnalysisTable(int options) override { t.TableOptions.push_back(options); }
        void ShowPropsOfData(bool on) override { t.PropsOfData = on; }
        void ClearChannel(int channel) override
        {
            if (static_cast<int>(t.Channels.size()) <= channel)
                t.Channels.resize(static_cast<size_t>(channel) + 1);
            t.Channels[static_cast<size_t>(channel)].clear();
        }
        void AddChannelPoint(int channel, double x, double y) override
        {
            ASSERT_LT(channel, static_cast<int>(t.Channels.size()));
            t.Channels[static_cast<size_t>(channel)].emplace_back(x, y);
        }
        void AddDiagramValues() override { ++t.DiagramUpdates; }
        void OfferAnalysisSource(QWidget* source, QPoint) override { t.ReportSource = source; }
        bool HasFieldNode() const override { return t.FieldNode; }
        void SetResultField(CMessfeld* field) override
        {
            t.ResultFields.push_back(field);
            if (field && t.WhileShowing)
                t.WhileShowing();
        }
        void LockWindow(bool locked) override { t.WindowLocks.push_back(locked); }
        bool SaveProjectFile(CQelDatei& file) override
        {
            ++t.FileSaves;
            const StepProgress* step = StepProgress::Current();
            t.SavingSteps.push_back(step ? step->What() : std::string());
            return !t.FailSaves && file.Save("");
        }
        void LayerSaved(CMessfeld& field) override { t.LayerNodes.push_back(field.Layers.back()->QuantityName); }
        bool ReadDiagramChannel(int channel, CDiagramChannelView& view) override
        {
            if (channel < 0 || channel >= 8)
                return false;
            view = {};
            if (channel < static_cast<int>(t.Channels.size()))
                for (const auto& [x, y] : t.Channels[static_cast<size_t>(channel)]) {
                    view.X.push_back(x);
                    view.Y.push_back(y);
                }
            view.Chart = t.ChannelChart.get();
            view.Colour = t.ChannelColour;
            view.Shown = t.ChannelShown;
            view.Name = "Kanal" + std::to_string(channel);
            return true;
        }

    private:
        AnalysisPageTest& t;
    };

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
    bool FieldNode = false;
    QWidget* ReportSource = nullptr;
    std::vector<std::string> VuzLines;
    std::vector<int> PlotModes;
    std::vector<int> TableOptions;
    std::vector<std::vector<std::pair<double, double>>> Channels;
    // The result fields handed to the views (null: none) and the captions
    // of the layer nodes added.
    std::vector<CMessfeld*> ResultFields;
    std::vector<std::string> LayerNodes;
    // Called when a run shows a result (the window's events meanwhile).
    std::function<void()> WhileShowing;
    std::vector<bool> WindowLocks;
    int FileSaves = 0;
    // The step of the user's that ran at each file save (empty: none).
    std::vector<std::string> SavingSteps;
    // Every file save fails (as on a full disk).
    bool FailSaves = false;
    // The chart of every channel panel.
    std::unique_ptr<CChart> ChannelChart;
    QColor ChannelColour = Qt::magenta;
    bool ChannelShown = true;

private:
    std::vector<std::unique_ptr<CQelDatei>> projects_;
    std::unique_ptr<Host> host_;
};
