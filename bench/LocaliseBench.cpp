// Relabelling the six start-up forms after a change of language. The forms
// are stand-ins of their real sizes: a main window with menus, pages, group
// boxes, combo boxes and radio groups, and five dialogs. The goal is well
// under 50 ms for all six.
#include "app/Localise.h"
#include "app/Texts.h"
#include "platform/RadioGroup.h"
#include "platform/Tags.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Served ids of plain captions, cycled through by the forms.
const int CaptionIds[] = {1001, 1004, 1010, 1031, 1032, 1035, 1412, 1451, 1452, 1501, 1502, 1503, 1504,
    1505, 1506, 1601, 1602, 1614, 1700, 1701, 1736, 1800, 1827, 2000, 2001, 2002, 5000, 5001, 5085,
    5300, 5500, 5800, 5803, 5900};

int NextCaption()
{
    static int next = 0;
    return CaptionIds[next++ % std::size(CaptionIds)];
}

// A form of pages, each with group boxes of labels, buttons and check boxes,
// a combo box and a radio group; about 20 tagged controls per group box.
std::unique_ptr<QWidget> BuildForm(int pages, int groupsPerPage, int menuEntries)
{
    auto form = std::make_unique<QWidget>();
    SetTag(form.get(), 1412);
    auto* bar = new QMenuBar(form.get());
    QMenu* menu = bar->addMenu("menu");
    SetTag(menu, 1400);
    for (int i = 0; i < menuEntries; ++i)
        SetTag(menu->addAction("entry"), NextCaption());
    auto* tabs = new QTabWidget(form.get());
    for (int p = 0; p < pages; ++p) {
        auto* page = new QWidget;
        SetTag(page, NextCaption());
        tabs->addTab(page, "page");
        for (int g = 0; g < groupsPerPage; ++g) {
            auto* group = new QGroupBox(page);
            SetTag(group, NextCaption());
            for (int c = 0; c < 6; ++c) {
                SetTag(new QLabel(group), NextCaption());
                SetTag(new QPushButton(group), NextCaption());
                SetTag(new QCheckBox(group), NextCaption());
            }
            auto* combo = new QComboBox(group);
            combo->addItems({"1", "2", "3", "4"});
            SetTag(combo, 5092);
            auto* radios = new TRadioGroup(group);
            radios->SetItems({"1", "2", "3", "4", "5"});
            SetTag(radios, 1561);
        }
    }
    return form;
}

void BM_RelabelStartUpForms(benchmark::State& state)
{
    std::vector<std::unique_ptr<QWidget>> forms;
    forms.push_back(BuildForm(12, 4, 150)); // main window
    for (int i = 0; i < 5; ++i)             // recording settings, general options, colour
        forms.push_back(BuildForm(2, 2, 0)); // profiles, recording control, import dialog
    CTexts texts;
    int language = CTexts::English;
    for (auto _ : state) {
        texts.Language = language;
        for (const auto& form : forms)
            benchmark::DoNotOptimize(LocaliseControls(form.get(), texts));
        language = language == CTexts::English ? CTexts::German : CTexts::English;
    }
}
BENCHMARK(BM_RelabelStartUpForms)->Unit(benchmark::kMillisecond);

} // namespace
