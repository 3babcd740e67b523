// The open report's life: opening a report folder, showing the report,
// keeping its name, saving, dismissing all changes and closing it with the
// questions that closing asks.
#include "reports/ReportPart.h"
#include "reports/ReportTextIds.h"
#include "reports/SystemReason.h"

#include "app/Optionen.h"
#include "data/ReadFailure.h"
#include "modules/CControlBoxForm.h"
#include "modules/FolderHelpers.h"
#include "platform/BusyControl.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/SystemInfo.h"
#include "platform/StepProgress.h"
#include "platform/StorableText.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

bool CReportPart::ReportElementChanged()
{
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    CReportElement* element = page ? page->SelectedElement : nullptr;
    if (!element)
        return false;
    if (element->ChangedByMenu) {
        element->ChangedByMenu = false;
        CurrentReport->Modified = true;
        if (RenderPrintPage)
            RenderPrintPage(false);
    }
    return true;
}

void CReportPart::TellReportNotOpened(const CReport& report) const
{
    if (!report.ReadError) {
        MessageBox(Optionen->GetText(ReportTextId::ReportNotOpened), "");
        return;
    }
    SetLastOSError(report.ReadError);
    MessageBox(InterfaceText("Der Report konnte nicht ge\xF6" "ffnet werden, denn seine Datei ist nicht lesbar:",
                            "The report could not be opened, since its file cannot be read:")
                   + "\r\n" + AddTrailingBackslash(report.Folder) + CReport::RootFileName + ReasonLine(),
               "");
}

bool CReportPart::OpenReport(const std::string& folder)
{
    if (CurrentReport) {
        Button_CloseReportClick(nullptr);
        // A report whose save failed stays open rather than being lost.
        if (CurrentReport)
            return false;
    }
    modes_.ShowSheet(FeatureSheet::Report);
    ProcessMessagesHoldingReport();
    const ReportChangeCallback changed = [this](int) { return ReportElementChanged(); };
    CurrentReport = std::make_unique<CReport>(changed);
    const bool loaded = CurrentReport->Load(folder, changed);
    TellInterruptedSaves(CurrentReport->Interrupted);
    if (!loaded) {
        TellReportNotOpened(*CurrentReport);
        // Nothing was read: there is nothing to import or save, and saving
        // would put an empty report over the damaged one.
        CurrentReport->Folder.clear();
        CurrentReport->Modified = false;
        Button_CloseReportClick(nullptr);
        return false;
    }
    if (!CurrentReport->UnreadResources.empty()) {
        std::string text = InterfaceText("Diese Dateien des Reports lassen sich nicht lesen (keine gew\xF6hnliche Datei "
                                         "oder kein Leserecht); ihre Elemente bleiben leer:",
                                         "These files of the report cannot be read (no plain file, or no right to "
                                         "read them); their elements stay empty:");
        for (const std::string& path : CurrentReport->UnreadResources)
            text += "\r\n" + path;
        MessageBox(text, Optionen->GetText(ReportTextId::ErrorCaption), MsgButtons::Ok, MsgIcon::Warning);
    }
    return ShowReport(0);
}

bool CReportPart::ShowReport(int i)
{
    if (!CurrentReport)
        return false;
    const int pages = static_cast<int>(CurrentReport->Pages.size());
    if (i < 0 || i >= pages)
        i = pages > 0 ? pages - 1 : 0;
    modes_.ShowSheet(FeatureSheet::PrintView);
    ProcessMessagesHoldingReport();

    Table_OnPageElements->setVisible(true);
    FitElementTables();
    SetText(Edit_ReportName, CurrentReport->Name);
    Button_CloseReport->setEnabled(true);
    Button_SaveReport->setEnabled(true);
    SetCaption(Label_ReportLastChange, DateTimeToStr(CurrentReport->Date));
    SetCaption(Label_ReportNumber, ReportNumberLabel(CurrentReport->Folder));

    {
        const QSignalBlocker quiet(CB_ReportPageAkt);
        CB_ReportPageAkt->clear();
        for (int n = 1; n <= CurrentReport->PageCount; ++n)
            AddItem(CB_ReportPageAkt, IntToStr(n));
    }
    Button_PrintPageMinus->setEnabled(i > 0);
    Button_PrintPagePlus->setEnabled(i < CurrentReport->PageCount - 1);
    ButtonPrint->setEnabled(GetTag(CB_PrinterTyp) != ReportTextId::NoPrinter);
    Button_NewDeleteReport->setEnabled(false);

    {
        const QSignalBlocker quiet(CB_ReportPageAkt);
        CB_ReportPageAkt->setCurrentIndex(i < CB_ReportPageAkt->count() ? i : -1);
    }
    CB_ReportPageAktChange();
    modes_.EnterMode(3);
    return true;
}

bool CReportPart::SaveReport()
{
    if (!CurrentReport)
        return false;
    GreyWhileBusy(Button_SaveReport);
    SetLastOSError(0);
    bool saved = false;
    // A failure names the folder the save wanted to write.
    std::string target = CurrentReport->SavedFolder();
    std::string made;
    if (CurrentReport->Folder.empty()) {
        std::string attempted;
        CurrentReport->Folder = made = MakeReportFolder(CurrentReport->Name, attempted);
        // No number left or the folder could not be made: said, and the
        // report stays as it is.
        target = attempted.empty() ? Optionen->ReportFolder : attempted;
    }
    const bool tried = !CurrentReport->Folder.empty();
    if (tried) {
        const TDateTime before = CurrentReport->Date;
        CurrentReport->Date = Now();
        {
            // A big report takes a while to write: the status line shows
            // how far it is, the window answers, and the user's input waits.
            const StepProgress step(SavingStepText(CurrentReport->SavedFolder()));
            saved = CurrentReport->Save();
        }
        if (saved) {
            ProcessMessagesHoldingReport();
            SetCaption(Label_ReportLastChange, DateTimeToStr(CurrentReport->Date));
            // A first save gave the report its folder and with it its number.
            SetCaption(Label_ReportNumber, ReportNumberLabel(CurrentReport->Folder));
            CurrentReport->Modified = false;
            FillReportsTree();
            TellFormerStateLeft();
        } else {
            CurrentReport->Date = before;
        }
    }
    if (!saved) {
        ForgetUnfilledFolder(made);
        if (tried)
            TellReportNotSaved(target);
        else
            TellFolderNotWritten(target);
    }
    Button_SaveReport->setEnabled(true);
    return saved;
}

void CReportPart::Button_SaveReportClick(QObject*)
{
    SaveReport();
}

void CReportPart::Button_CloseReportClick(QObject* sender)
{
    views_.CloseFieldView(Button_CloseReport);
    if (!CurrentReport)
        return;

    // A report from outside the report folder is offered for import.
    if (!CurrentReport->Folder.empty() && !TreeHoldsFolder(CurrentReport->Folder) && ControlBox) {
        ControlBox->SetTitle(Optionen->GetText(ReportTextId::Import));
        ControlBox->SetTwoButtons(Optionen->GetText(ReportTextId::Import), Optionen->GetText(ReportTextId::NoImport), true, true);
        ControlBox->ShowText(Optionen->GetText(ReportTextId::AskImport) + CurrentReport->Folder);
        if (AskPrompt() == 1) {
            modes_.ChooseSheet(FeatureSheet::ReportChoose);
            const std::string former = CurrentReport->Folder;
            CurrentReport->Folder.clear();
            if (!SaveReport()) {
                // Not imported: the report stays open where it was.
                CurrentReport->Folder = former;
                return;
            }
        }
    }
    if (CurrentReport->Modified && ControlBox) {
        ControlBox->SetTitle(Optionen->GetText(ReportTextId::Save));
        ControlBox->SetTwoButtons(Optionen->GetText(ReportTextId::Save), Optionen->GetText(ReportTextId::Dismiss), true, true);
        // Saving loses nothing: Escape answers with it.
        ControlBox->SetSafeChoice(ControlBox->Button_Left);
        ControlBox->ShowText(Optionen->GetText(ReportTextId::AskSave));
        // A save the user asked for that fails keeps the report open.
        if (AskPrompt() == 1 && !SaveReport())
            return;
    }
    CurrentReport.reset();

    ClearTableRows(Table_OnPageElements);
    Table_OnPageElements->setVisible(false);
    FitElementTables();
    for (QPushButton* button : {Button_CloseReport, Button_SaveReport, Button_PrintPageMinus, Button_PrintPagePlus})
        button->setEnabled(false);
    SetCaption(Label_ReportLastChange, "");
    SetCaption(Label_ReportNumber, "");

    CB_ReportPageAkt->clear();
    CB_ReportPageAktChange();
    AddItem(CB_ReportPageAkt, Optionen->GetText(ReportTextId::EmptyPage));
    CB_ReportPageAkt->setCurrentIndex(0);
    CB_ReportPageColumns->setCurrentIndex(0);
    CB_ReportPageRows->setCurrentIndex(0);
    if (sender)
        LayOut();

    ButtonPrint->setEnabled(false);
    Button_NewDeleteReport->setEnabled(true);
    modes_.EnterMode(0);
    SetText(Edit_ReportName, "");
    if (sender)
        FillReportsTree();
}

void CReportPart::Edit_ReportNameChange()
{
    const bool reportMode = modes_.WindowMode() == 3;
    if (reportMode && CurrentReport)
        CurrentReport->Modified = true;
    // The name goes into root.rpt and the folder's name as 1252 text: the
    // characters it lacks are taken out at once, the user told which.
    std::string text = TakeTypedChange(Edit_ReportName);
    const std::size_t bar = text.find('|');
    if (bar != std::string::npos) {
        text.erase(bar, 1);
        // Runs this handler again, which takes the next '|' out.
        SetText(Edit_ReportName, text);
        MessageBox(Optionen->GetText(ReportTextId::NoBar), "");
    }
    if (CurrentReport)
        CurrentReport->Name = TakeTypedChange(Edit_ReportName);
}

bool CReportPart::ReloadReport()
{
    if (!CurrentReport)
        return false;
    const std::string folder = CurrentReport->Folder;
    const int page = CurrentReport->GetCurrentPageIndex();
    const ReportChangeCallback changed = [this](int) { return ReportElementChanged(); };
    auto fresh = std::make_unique<CReport>(changed);
    const bool loaded = fresh->Load(folder, changed);
    TellInterruptedSaves(fresh->Interrupted);
    if (!loaded) {
        TellReportNotOpened(*fresh);
        Button_CloseReportClick(nullptr);
        return false;
    }
    CurrentReport = std::move(fresh);
    ShowReport(page);
    SaveReport();
    return true;
}
