// Every control of every page can be reached at the window's size: in each
// mode, with each tab of each page control brought up in turn, and in the
// recording settings and general options dialogs, no visible control lies
// outside its parent, in either language.
#include "tests/mainwindow/MainWindowFixture.h"

#include "recording/MonitorOptionForm.h"
#include "tests/support/ControlReach.h"

#include <QTabWidget>

#include <functional>
#include <set>
#include <string>

namespace control_reach {
namespace {

constexpr int kEnglish = 1;
constexpr int kGerman = 2;

// The page controls within area that no other page control within area
// holds.
std::vector<QTabWidget*> OuterTabs(QWidget* area)
{
    std::vector<QTabWidget*> outer;
    for (QTabWidget* tabs : area->findChildren<QTabWidget*>()) {
        bool nested = false;
        for (QWidget* up = tabs->parentWidget(); up && up != area; up = up->parentWidget())
            nested = nested || qobject_cast<QTabWidget*>(up);
        if (!nested)
            outer.push_back(tabs);
    }
    return outer;
}

// Calls check with each page of each visible page control within area
// brought up in turn, as a user clicks through the tabs, and leaves each
// control on the page it showed.
void EachPage(QWidget* area, const std::function<void(const std::string&)>& check, const std::string& path)
{
    check(path);
    for (QTabWidget* tabs : OuterTabs(area)) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i) || i == shown)
                continue;
            tabs->setCurrentIndex(i);
            Application->ProcessMessages();
            EachPage(tabs->widget(i), check, path + "/" + tabs->tabText(i).toStdString());
        }
        tabs->setCurrentIndex(shown);
        Application->ProcessMessages();
        if (shown >= 0)
            EachPage(tabs->widget(shown), [](const std::string&) {}, path);
    }
}

class ControlReach : public MainWindowTest {
protected:
    void Switch(int language)
    {
        MainForm->SpracheSubMenue_xClick(MainForm->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
    }

    // The controls outside their parents below window, on each of its pages.
    void Expect(QWidget* window, const std::string& where)
    {
        std::set<std::string> found;
        EachPage(window, [&](const std::string& page) {
            for (const std::string& outside : ControlsOutside(window))
                found.insert(page + ": " + outside);
        }, where);
        for (const std::string& outside : found)
            ADD_FAILURE() << outside;
    }
};

TEST_F(ControlReach, EveryControlOfEveryPageLiesInsideItsParentInBothLanguages)
{
    Create();
    Application->CreateForm(MonitorOptionForm);
    Show();
    for (int language : {kGerman, kEnglish}) {
        Switch(language);
        const std::string tongue = language == kEnglish ? "English" : "German";
        for (int mode = 0; mode <= 4; ++mode) {
            MainForm->SetMode(mode);
            Application->ProcessMessages();
            Expect(MainForm, tongue + " mode " + std::to_string(mode));
        }
        MainForm->SetMode(0);
        for (QWidget* dialog : std::initializer_list<QWidget*>{GeneralOptionForm, MonitorOptionForm}) {
            dialog->show();
            Application->ProcessMessages();
            Expect(dialog, tongue + " " + dialog->objectName().toStdString());
            dialog->hide();
        }
    }
}

} // namespace
} // namespace control_reach
