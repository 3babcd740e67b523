#include "analysis/OfflineAnalysePart.h"
#include "views/FormControls.h"

#include "app/Optionen.h"
#include "data/QelArchiv.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int kNotLoadedTextId = 1811;

} // namespace

COfflineAnalysePart::COfflineAnalysePart(Shell shell)
    : shell_(std::move(shell))
{
    PageOfflineAnalyse = NewSheet("PageOfflineAnalyse", 0);
    OfflineAnalyse_ComboboxMethodes = new QComboBox(PageOfflineAnalyse);
    OfflineAnalyse_ComboboxMethodes->setObjectName("OfflineAnalyse_ComboboxMethodes");
    OfflineAnalyse_ComboboxMethodes->setGeometry(4, 4, 200, 22);
    OfflineAnalyse_ComboboxMethodes->hide();
    Button_StartOfflineAnalyse = NewButton(PageOfflineAnalyse, "Button_StartOfflineAnalyse", 0, 210, 4);
    Button_StartOfflineAnalyse->setEnabled(false);
    Button_StartOfflineAnalyse->hide();
    Button_UnloadOfflineAnalyse = NewButton(PageOfflineAnalyse, "Button_UnloadOfflineAnalyse", 1738, 316, 4);
    QObject::connect(Button_UnloadOfflineAnalyse, &QPushButton::clicked, Button_UnloadOfflineAnalyse,
                     [this] { Button_UnloadOfflineAnalyseClick(Button_UnloadOfflineAnalyse); });
    OfflineAnalyseMethode_Table = NewGrid(PageOfflineAnalyse, "OfflineAnalyseMethode_Table", 7, 1);
    OfflineAnalyseMethode_Table->setGeometry(4, 30, 420, 110);
    OfflineAnalyse_Chart = new QWidget(PageOfflineAnalyse);
    OfflineAnalyse_Chart->setObjectName("OfflineAnalyse_Chart");
    OfflineAnalyse_Chart->setGeometry(430, 4, 260, 120);
    OfflineAnalyse_Chart->hide();
    OfflineAnalyse_MethodParams = new QWidget(PageOfflineAnalyse);
    OfflineAnalyse_MethodParams->setObjectName("OfflineAnalyse_MethodParams");
    OfflineAnalyse_MethodParams->hide();
    Label_Diagramlegende = NewControl<QLabel>(PageOfflineAnalyse, "Label_Diagramlegende", 0, 430, 126, 60, 16);
    Label_Blue = NewControl<QLabel>(PageOfflineAnalyse, "Label_Blue", 0, 500, 126, 60, 16);
    Label_Red = NewControl<QLabel>(PageOfflineAnalyse, "Label_Red", 0, 560, 126, 60, 16);
    Label_Green = NewControl<QLabel>(PageOfflineAnalyse, "Label_Green", 0, 620, 126, 60, 16);
    for (QLabel* label : {Label_Diagramlegende, Label_Blue, Label_Red, Label_Green})
        label->hide();
}

int COfflineAnalysePart::ArchiveStateTextId(int state)
{
    return ::ArchiveStateTextId(state);
}

bool COfflineAnalysePart::LoadOfflineAnalyse(int, int)
{
    Button_UnloadOfflineAnalyseClick(nullptr);
    CQelArchiv* archive = shell_.Archive ? shell_.Archive() : nullptr;
    if (archive && archive->State < 0) {
        if (shell_.Vuz)
            shell_.Vuz(archive->Caption + " " + Optionen->GetText(kNotLoadedTextId)
                       + Optionen->GetText(ArchiveStateTextId(archive->State)) + DateTimeToStr(Now()));
        return false;
    }
    if (!archive && !(shell_.ProjectFile && shell_.ProjectFile()))
        return false;
    Loaded = true;
    if (shell_.SetMode)
        shell_.SetMode(2);
    return true;
}

void COfflineAnalysePart::Button_UnloadOfflineAnalyseClick(QObject* sender)
{
    Loaded = false;
    Button_StartOfflineAnalyse->setEnabled(false);
    if (sender) {
        if (shell_.ForgetLoaded)
            shell_.ForgetLoaded();
        if (shell_.Relayout)
            shell_.Relayout();
        if (shell_.SetMode)
            shell_.SetMode(2);
    } else if (shell_.SetMode) {
        shell_.SetMode(0);
    }
}

void COfflineAnalysePart::Button_ChooseOfflineAnalyseClick(QObject*)
{
    // The records chosen on the sheet are shown by the analysis methods.
}

void COfflineAnalysePart::Prepare()
{
    OfflineAnalyse_ComboboxMethodes->show();
    Button_StartOfflineAnalyse->show();
    const char* const columnHeads[] = {"X", "Y", "A", "B", "C"};
    for (int column = 2; column <= 6; ++column)
        SetCell(OfflineAnalyseMethode_Table, column, 0, columnHeads[column - 2]);
    for (QWidget* control : {OfflineAnalyse_Chart, OfflineAnalyse_MethodParams, static_cast<QWidget*>(Label_Diagramlegende),
                             static_cast<QWidget*>(Label_Blue), static_cast<QWidget*>(Label_Red),
                             static_cast<QWidget*>(Label_Green)})
        control->show();
}

void COfflineAnalysePart::Unload()
{
    Button_UnloadOfflineAnalyseClick(Button_UnloadOfflineAnalyse);
}
