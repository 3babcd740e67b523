// One language on screen: after a switch of the language menu no text of
// the other language stays visible in any mode, and at the window's size the
// labels and tree tabs show their texts whole, in both languages.
#include "tests/mainwindow/MainWindowFixture.h"

#include "analysis/OfflineAnalysePart.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "tests/analysis/AnalysisFields.h"
#include "tests/support/UserInput.h"
#include "views/InputValue.h"
#include "views/ViewPages.h"
#include "recording/MonitorPart.h"

#include "app/TextTable.h"
#include "data/QelDatei.h"
#include "device/TerminalForm.h"
#include "modules/ErrorTexts.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "recording/MonitorOptionForm.h"
#include "platform/Cp1252.h"
#include "tests/support/TextFit.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kEnglish = 1;
constexpr int kGerman = 2;

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The items of a text: its '#'-list items, trimmed.
std::vector<std::string> Items(const char* text)
{
    std::vector<std::string> items;
    std::string rest = text ? text : "";
    std::size_t start = 0;
    for (;;) {
        const std::size_t hash = rest.find('#', start);
        items.push_back(Trimmed(rest.substr(start, hash == std::string::npos ? std::string::npos : hash - start)));
        if (hash == std::string::npos)
            return items;
        start = hash + 1;
    }
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool HasLetter(const std::string& text)
{
    for (unsigned char c : text)
        if (std::isalpha(c) || c >= 0xC0)
            return true;
    return false;
}

// Texts of the table that belong to one language only: items of the other
// language that the shown language never uses. A shown text equal to one of
// them, or holding a long one, is a left-over of the other language.
class ForeignTexts {
public:
    explicit ForeignTexts(int shown)
    {
        // Items are compared without case: "Handshake" and "handshake" are
        // one word in both languages.
        std::set<std::string> own;
        std::string ownAll;
        for (int i = 1; i < CatalogueFirstPosition; ++i) {
            const char* text = shown == kEnglish ? TextTable[i].English : TextTable[i].German;
            for (const std::string& item : Items(text))
                own.insert(Lower(item));
            ownAll += std::string(text ? text : "") + "\n";
        }
        for (int i = 1; i < CatalogueFirstPosition; ++i) {
            const char* text = shown == kEnglish ? TextTable[i].German : TextTable[i].English;
            for (const std::string& item : Items(text)) {
                if (item.size() < 3 || !HasLetter(item) || own.count(Lower(item)))
                    continue;
                // An item met before is looked up once.
                if (!whole_.insert(item).second)
                    continue;
                if (item.size() >= kPrefix && ownAll.find(item) == std::string::npos) {
                    byPrefix_.emplace(item.substr(0, kPrefix), parts_.size());
                    parts_.push_back(item);
                }
            }
        }
    }

    // The foreign text that text shows, or empty: the whole text, or else
    // the first of the long items (in the table's order) that it holds.
    // The long items are looked up by their first characters at each place
    // of the text instead of searching the text for each of them.
    std::string Find(const std::string& text) const
    {
        const std::string trimmed = Trimmed(text);
        if (whole_.count(trimmed))
            return trimmed;
        std::size_t first = parts_.size();
        for (std::size_t at = 0; at + kPrefix <= trimmed.size(); ++at) {
            const auto [from, to] = byPrefix_.equal_range(trimmed.substr(at, kPrefix));
            for (auto it = from; it != to; ++it)
                if (it->second < first && trimmed.compare(at, parts_[it->second].size(), parts_[it->second]) == 0)
                    first = it->second;
        }
        return first < parts_.size() ? parts_[first] : std::string();
    }

private:
    static constexpr std::size_t kPrefix = 8;
    std::set<std::string> whole_;
    std::vector<std::string> parts_;
    std::unordered_multimap<std::string, std::size_t> byPrefix_;
};

struct Shown {
    std::string where;
    std::string text;
};

std::string Name(const QObject* object)
{
    std::string name = object->objectName().toStdString();
    return name.empty() ? object->metaObject()->className() : name;
}

// Whether a hidden widget is a page of a tab control whose tab shows: one
// click brings it up, so it counts as visible in this mode.
bool IsPageOfShownTab(const QWidget* widget)
{
    const auto* stack = qobject_cast<const QStackedWidget*>(widget->parentWidget());
    const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return false;
    const int index = tabs->indexOf(const_cast<QWidget*>(widget));
    return index >= 0 && tabs->isTabVisible(index);
}

void AddTreeItems(const QTreeWidgetItem* item, const std::string& where, std::vector<Shown>& out)
{
    for (int column = 0; column < item->columnCount(); ++column)
        out.push_back({where, QStringToAnsi(item->text(column))});
    if (item->isExpanded())
        for (int i = 0; i < item->childCount(); ++i)
            AddTreeItems(item->child(i), where, out);
}

void AddMenu(const QMenu* menu, const std::string& where, std::vector<Shown>& out)
{
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        out.push_back({where + "/" + Name(action), QStringToAnsi(action->text())});
        if (action->menu())
            AddMenu(action->menu(), where + "/" + Name(action), out);
    }
}

// The device's error texts, German in both languages: the devices and their
// manuals name their errors so.
const std::vector<std::string>& DeviceErrorTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (int code = 0; code <= 65535; ++code)
            if (const char* text = ErrorTextOf(code); text && !Trimmed(text).empty())
                all.push_back(Trimmed(text));
        return all;
    }();
    return texts;
}

// The lines of a memo in the program's language: without the device's error
// texts and without the paths and names that follow a blank and a slash
// (the user's folders and files belong to no language).
void AddMemoLines(const QString& memo, const std::string& where, std::vector<Shown>& out)
{
    for (const QString& line : memo.split('\n')) {
        std::string text = QStringToAnsi(line);
        for (const std::string& error : DeviceErrorTexts())
            for (std::size_t at; (at = text.find(error)) != std::string::npos;)
                text.erase(at, error.size());
        if (const std::size_t path = text.find(" /"); path != std::string::npos)
            text.erase(path);
        if (!Trimmed(text).empty())
            out.push_back({where + " line", text});
    }
}

// Every text the user can see in the widget and below it, and the pages one
// tab click away.
void Collect(const QWidget* widget, std::vector<Shown>& out)
{
    if (widget->isHidden() && !IsPageOfShownTab(widget))
        return;
    const std::string where = Name(widget);
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        out.push_back({where, QStringToAnsi(label->text())});
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        out.push_back({where, QStringToAnsi(button->text())});
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        out.push_back({where, QStringToAnsi(group->title())});
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        for (int i = 0; i < combo->count(); ++i)
            out.push_back({where, QStringToAnsi(combo->itemText(i))});
    else if (const auto* bar = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i))
                out.push_back({where, QStringToAnsi(bar->tabText(i))});
    } else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            AddTreeItems(tree->topLevelItem(i), where, out);
        if (!tree->isHeaderHidden())
            AddTreeItems(tree->headerItem(), where + " header", out);
    } else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QTableWidgetItem* head = table->horizontalHeaderItem(column))
                out.push_back({where + " header", QStringToAnsi(head->text())});
            for (int row = 0; row < table->rowCount(); ++row)
                if (const QTableWidgetItem* cell = table->item(row, column))
                    out.push_back({where, QStringToAnsi(cell->text())});
        }
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        AddMemoLines(plain->toPlainText(), where, out);
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        AddMemoLines(rich->toPlainText(), where, out);
    } else if (const auto* menuBar = qobject_cast<const QMenuBar*>(widget)) {
        for (const QAction* action : menuBar->actions()) {
            if (!action->isVisible())
                continue;
            out.push_back({Name(action), QStringToAnsi(action->text())});
            if (action->menu())
                AddMenu(action->menu(), Name(action), out);
        }
    }
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            Collect(static_cast<const QWidget*>(child), out);
}

class LanguageSwitch : public MainWindowTest {
protected:
    void Switch(int language)
    {
        MainForm->SpracheSubMenue_xClick(MainForm->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
    }

    // The texts of the other language among texts.
    static std::vector<std::string> ForeignAmong(int shown, const std::vector<Shown>& texts)
    {
        static const ForeignTexts english(kEnglish);
        static const ForeignTexts german(kGerman);
        const ForeignTexts& foreign = shown == kEnglish ? english : german;
        std::vector<std::string> found;
        for (const Shown& shownText : texts) {
            // Paths are the user's names, in no language of the program.
            if (shownText.text.find('/') == 0)
                continue;
            const std::string hit = foreign.Find(shownText.text);
            if (!hit.empty())
                found.push_back(shownText.where + ": \"" + shownText.text + "\" (" + hit + ")");
        }
        return found;
    }

    // The left-overs of the other language in the current mode.
    std::vector<std::string> LeftOvers(int shown)
    {
        std::vector<Shown> texts;
        Collect(MainForm, texts);
        // The popup menus of trees and buttons.
        for (const QMenu* menu : MainForm->findChildren<QMenu*>())
            AddMenu(menu, Name(menu), texts);
        // The dialogs the main window opens, as they would show.
        for (const QWidget* dialog : std::initializer_list<const QWidget*>{GeneralOptionForm, TerminalForm})
            if (dialog)
                for (const QObject* child : dialog->children())
                    if (child->isWidgetType())
                        Collect(static_cast<const QWidget*>(child), texts);
        return ForeignAmong(shown, texts);
    }
};

TEST_F(LanguageSwitch, NoTextOfTheOtherLanguageStaysInAnyMode)
{
    Create();
    // The device-data tree shows its root only with the import dialog.
    Application->CreateForm(TerminalForm);
    Show();
    // Nothing imported yet: the root names the unknown device type.
    TerminalForm->DeviceFile.reset();
    MainForm->FillDeviceDataTree();
    ASSERT_EQ(Optionen->Language, kGerman);
    for (int mode = 0; mode <= 4; ++mode) {
        MainForm->SetMode(mode);
        Application->ProcessMessages();
        for (int language : {kEnglish, kGerman}) {
            Switch(language);
            for (const std::string& leftOver : LeftOvers(language))
                ADD_FAILURE() << "mode " << mode << ", language " << language << ": " << leftOver;
        }
    }
    MainForm->SetMode(0);
}

// Buttons name what a click does: the project tree's button with nothing
// selected makes a new project, the report page's prints; from the start
// and after each switch.
TEST_F(LanguageSwitch, ButtonsNameWhatAClickDoes)
{
    CreateAndShow();
    for (int language : {0, kEnglish, kGerman}) {
        if (language)
            Switch(language);
        EXPECT_EQ(GetCaption(MainForm->Button_UnlinkOrNewFileOrFolder), Optionen->GetText(1711)) << language;
        EXPECT_EQ(GetTag(MainForm->Button_UnlinkOrNewFileOrFolder), 1711);
        EXPECT_EQ(GetCaption(MainForm->Reports->ButtonPrint), Optionen->GetText(5402)) << language;
    }
}

// The buttons that fold the project and archive trees read in whole words
// once English is chosen from the language menu.
TEST_F(LanguageSwitch, TheFoldButtonsSpellCollapseInEnglish)
{
    CreateAndShow();
    MainForm->SpracheSubMenue_x[kEnglish]->trigger();
    Application->ProcessMessages();
    EXPECT_EQ(GetCaption(MainForm->Button_CloseAllNodes), "collapse all");
    EXPECT_EQ(GetCaption(MainForm->Button_CloseAllArchivNodes), "collapse all");
}

// The archive tree's captions made of texts follow a switch: the duration
// of the whole recording and the fields below each record choice.
TEST_F(LanguageSwitch, ArchiveTreeCaptionsFollowTheLanguage)
{
    const std::string folder = tmp_ / "20130521_143005_Estrich";
    ForceDirectories(folder + "/000000");
    for (int file = 0; file < 3; ++file) {
        char date[64];
        std::snprintf(date, sizeof date, "%.9f", EncodeDate(2013, 5, 21) + 0.5 + file);
        WriteTestFile(folder + "/000000/00000" + std::to_string(file) + ".qel",
                      std::string("322 2\r\nA|2|\r\nx|Estrich|0|x|Halle|") + date + "|Quendra|Kim|\r\nx\r\nx\r\nx\r\n");
    }
    CreateAndShow();
    dialogs_.AnswerFolder(folder);
    MainForm->Archiv_Submenu_Link->trigger();
    QTreeWidgetItem* archive = MainForm->Archive_TreeView->topLevelItem(0)->child(0);
    ASSERT_EQ(archive->childCount(), 3);
    QTreeWidgetItem* whole = archive->child(1);
    ASSERT_EQ(whole->childCount(), 2);
    for (int language : {kEnglish, kGerman}) {
        Switch(language);
        EXPECT_EQ(GetNodeText(whole).substr(0, 2 + Optionen->GetText(984).size()), "  " + Optionen->GetText(984))
            << language;
        EXPECT_EQ(GetNodeText(whole->child(1)), Optionen->GetText(1562) + "1") << language;
    }
}

TEST_F(LanguageSwitch, LabelsAndTreeTabsFitAtTheWindowsSizeInBothLanguages)
{
    Create();
    Application->CreateForm(TerminalForm);
    Application->CreateForm(MonitorOptionForm);
    Show();
    for (int language : {kGerman, kEnglish}) {
        Switch(language);
        for (QWidget* dialog : std::initializer_list<QWidget*>{GeneralOptionForm, TerminalForm, MonitorOptionForm}) {
            dialog->show();
            Application->ProcessMessages();
            for (const std::string& cut : CutTexts(dialog))
                ADD_FAILURE() << Name(dialog) << ", language " << language << ": " << cut;
            dialog->hide();
        }
        for (int mode = 0; mode <= 4; ++mode) {
            MainForm->SetMode(mode);
            Application->ProcessMessages();
            for (const std::string& cut : CutTexts(MainForm))
                ADD_FAILURE() << "mode " << mode << ", language " << language << ": " << cut;
            // Pictures of each mode and language for a look by eye.
            if (const char* folder = std::getenv("KELMO_SCREENSHOT_DIR"); folder && *folder)
                MainForm->grab().save(QString::fromStdString(std::string(folder) + "/MainForm_mode" + std::to_string(mode)
                                                             + (language == kEnglish ? "_en" : "_de") + ".png"));
        }
    }
    MainForm->SetMode(0);
}

// The analysis page after a switch of the language menu, with each method of
// a 2D field chosen and after the runs that write result lines: the method
// list, the parameter rows with their choices (the save rows, the filter's
// formula and ranges), the result lines and the marks of the chart read in
// the chosen language only.
TEST_F(LanguageSwitch, TheAnalysisPageFollowsTheLanguageWithEachMethodAndAfterARun)
{
    CreateAndShow();
    MainForm->resize(1000, 760);
    Optionen->SpatialFilters.Clear();
    Optionen->SpatialFilters.Add("1853 3 3 0 0 0 1 1 1 1 1 1 1 1 1");
    Optionen->FixedFilterCount = 1;
    Optionen->OfflineAnalysisSteps.Clear();
    Optionen->OfflineAnalysisSteps.Add("far|0|1|3|1|0|0");
    auto project = std::make_unique<CQelDatei>("");
    project->FileName = projects_ + "/sprachen.qel";
    auto* field = new CMessfeld();
    MakeAnalysisField(*field, 4, 3, 2, [](int c, int r) { return 20 + c * 3 + r * 2; });
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    MainForm->Workspace.SetCurrentProjectFile(MainForm->Workspace.AdoptProjectFile(std::move(project)));
    SetActiveSheet(MainForm->Views->Page2DPlot);
    COfflineAnalysePart& page = *MainForm->Analyse;
    ASSERT_TRUE(page.LoadOfflineAnalyse(0, 0));
    Application->ProcessMessages();

    // The user picks an item of a list with the arrow keys.
    const auto pick = [](QComboBox* combo, int item) {
        combo->setFocus();
        for (int k = 0; combo->currentIndex() != item && k < 20; ++k)
            UserKey(combo, combo->currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
        Application->ProcessMessages();
        return combo->currentIndex() == item;
    };
    const auto pageTexts = [&page] {
        std::vector<Shown> texts;
        Collect(page.PageOfflineAnalyse, texts);
        const CChart& chart = *page.OfflineAnalyse_Chart;
        for (int i = 0; i < chart.SeriesCount(); ++i)
            for (int k = 0; k < chart.Series(i)->Count(); ++k)
                texts.push_back({"chart mark", chart.Series(i)->Label(k)});
        return texts;
    };
    struct Case {
        int method;
        bool run;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}, Case{6, false}}) {
        SCOPED_TRACE(c.method);
        Switch(kGerman);
        ASSERT_TRUE(pick(page.OfflineAnalyse_ComboboxMethodes, c.method));
        if (c.method == 4) {
            // A filter chosen brings its formula, parameter and weight rows.
            ASSERT_FALSE(page.ParamEditors.empty());
            ASSERT_TRUE(pick(page.ParamEditors[0]->Combo, 0));
            ASSERT_GT(page.ParamEditors.size(), 6u);
        }
        if (c.run) {
            UserClick(page.Button_StartOfflineAnalyse);
            Application->ProcessMessages();
            ASSERT_NE(GetCaption(page.Label_Green), "---");
        }
        for (int language : {kEnglish, kGerman}) {
            MainForm->SpracheSubMenue_x[language]->trigger();
            Application->ProcessMessages();
            for (const std::string& leftOver : ForeignAmong(language, pageTexts()))
                ADD_FAILURE() << "language " << language << ": " << leftOver;
        }
    }
    // Unloaded, the page keeps no result that a switch would bring back.
    page.Unload();
    const std::string empty = GetCaption(page.Label_Green);
    Switch(kEnglish);
    EXPECT_EQ(GetCaption(page.Label_Green), empty);
}

// The line a value-vector filter writes names the method (and the PBA
// filter's mode) in the language chosen after the run.
TEST_F(LanguageSwitch, AValueVectorFilterLineFollowsTheLanguage)
{
    CreateAndShow();
    MainForm->resize(1000, 760);
    auto project = std::make_unique<CQelDatei>("");
    project->FileName = projects_ + "/vektor.qel";
    auto* field = new CMessfeld();
    MakeAnalysisVector(*field, {6, 7, 1, 1}, 10);
    project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    MainForm->Workspace.SetCurrentProjectFile(MainForm->Workspace.AdoptProjectFile(std::move(project)));
    SetActiveSheet(MainForm->Monitor->PageDiagram);
    COfflineAnalysePart& page = *MainForm->Analyse;
    ASSERT_TRUE(page.LoadOfflineAnalyse(0, 0));
    Application->ProcessMessages();
    for (int method : {1, 3}) {
        SCOPED_TRACE(method);
        Switch(kGerman);
        QComboBox* methods = page.OfflineAnalyse_ComboboxMethodes;
        methods->setFocus();
        for (int k = 0; methods->currentIndex() != method && k < 10; ++k)
            UserKey(methods, methods->currentIndex() < method ? Qt::Key_Down : Qt::Key_Up);
        Application->ProcessMessages();
        ASSERT_EQ(methods->currentIndex(), method);
        if (method == 1) {
            // A window of three values: the user types it over the row's fifty.
            QComboBox* window = page.ParamEditors.at(1)->Combo;
            window->setFocus();
            UserKey(window, Qt::Key_A, Qt::ControlModifier);
            UserKey(window, Qt::Key_3);
            ASSERT_EQ(GetText(window), "3");
        }
        ASSERT_TRUE(page.Button_StartOfflineAnalyse->isEnabled());
        UserClick(page.Button_StartOfflineAnalyse);
        Application->ProcessMessages();
        const std::string german = GetCaption(page.Label_Green);
        ASSERT_EQ(german.rfind(ItemText(methods, method), 0), 0u) << german;
        for (int language : {kEnglish, kGerman}) {
            MainForm->SpracheSubMenue_x[language]->trigger();
            Application->ProcessMessages();
            const std::string line = GetCaption(page.Label_Green);
            EXPECT_EQ(line.rfind(ItemText(methods, method), 0), 0u) << language << ": " << line;
            std::vector<Shown> texts{{"Label_Green", line}};
            for (const std::string& leftOver : ForeignAmong(language, texts))
                ADD_FAILURE() << "language " << language << ": " << leftOver;
        }
        EXPECT_EQ(GetCaption(page.Label_Green), german) << "back in German, the line reads as before";
    }
    page.Unload();
}

} // namespace
