// The communication vuz page: the memo and the controls above it that set
// the file prefix, the block size of collapsed repetitions and the maximum
// number of lines. The memo's keeper is MemoProtocol.
#include "mainwindow/MainForm.h"
#include "mainwindow/MemoProtocol.h"

#include "app/Optionen.h"
#include "modules/FolderHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

constexpr int kSavedWarningTextId = 1226;
constexpr int kDefaultMaxLines = 1000;
constexpr int kFewestMaxLines = 10;

} // namespace

void TMainForm::WriteVuz(const std::string& line)
{
    AddLine(Memo, line);
}

void TMainForm::MemoChange()
{
    if (MemoProtocol)
        MemoProtocol->AddLines();
}

void TMainForm::Button_MemoSaveClick()
{
    if (!MemoProtocol || !MemoProtocol->SaveToFile())
        return;
    ShowMessage(Optionen->GetText(kSavedWarningTextId));
    Edit_Logfilename->setFocus();
}

void TMainForm::Button_MemoClearClick()
{
    if (MemoProtocol)
        MemoProtocol->Clear();
}

void TMainForm::Edit_LogfilenameExit()
{
    if (MemoProtocol)
        MemoProtocol->FilePrefix = AddTrailingBackslash(Optionen->ProjectPath) + GetText(Edit_Logfilename);
}

void TMainForm::CB_scannedLinesChange()
{
    if (MemoProtocol)
        MemoProtocol->BlockSize = CB_scannedLines->currentIndex();
}

void TMainForm::Edit_MaxMemoLinesExit()
{
    int lines = StrToIntDef(GetText(Edit_MaxMemoLines), -1);
    if (lines < kFewestMaxLines) {
        lines = kDefaultMaxLines;
        SetText(Edit_MaxMemoLines, IntToStr(kDefaultMaxLines));
    }
    if (MemoProtocol)
        MemoProtocol->MaxLines = lines;
}
