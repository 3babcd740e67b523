// The control sheet's buttons: reading the current set again, removing it
// (and on request its parameter file), writing it into its device and
// saving it as a parameter file with its calibration-set file.
#include "devicesetup/DeviceSetupPart.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "device/ComPortQEL2.h"
#include "device/ServiceAccess.h"
#include "devicesetup/CalibrationFit.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ParaSetDeviceWrite.h"
#include "devicesetup/ProbeFile.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/FolderHelpers.h"
#include "platform/BusyControl.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/FileIO.h"
#include "platform/FileStamp.h"
#include "platform/Files.h"
#include "platform/InputHold.h"
#include "platform/PageTabs.h"
#include "platform/QuotedPiece.h"
#include "platform/WidgetText.h"
#include "views/InputValue.h"
#include "platform/SystemReason.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int SaveNoTextId = 5858;
constexpr int SaveYesTextId = 5857;
constexpr int SaveCancelledTextId = 5880;
constexpr int SaveOkayTextId = 5881;
constexpr int SaveSaveFailedTextId = 6212;
constexpr int SaveReplaceParaFileTextId = 6249;
constexpr int SaveOverOutsideChangeTextId = 6256;
// The catalogue's place of the calibration set's file name.
constexpr int CalibrationSetNameAddress = -1007;

// A device's answer as part of a file name: no way into another folder.
std::string SaveFileNamePart(const std::string& text)
{
    std::string name = text;
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < ' ')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

bool SaveFolderWritable(const std::string& folder)
{
    return !folder.empty() && DirectoryExists(folder) && ::access(folder.c_str(), W_OK) == 0;
}

// What of the set is stored nowhere, for the questions before it goes:
// edited parameters not in its files yet (a device write or a save to its
// files stores them), and probe work not stored in a probe file, which goes
// with the set as well (its probe set named). Empty when nothing is.
std::string UnsavedWorkOf(const CParaSet& set)
{
    std::string what;
    if ((!set.ChangedAddresses.empty() || set.Modified) && !set.FilesHoldSet())
        what = InterfaceText("ge\xE4nderte Parameter", "changed parameters");
    if (ProbeWorkUnsaved(set.ProbeFile.get(), set.OwnProbeSet.get())) {
        std::string probes = InterfaceText("Proben, die in keiner Probendatei gespeichert sind",
                                           "probes saved in no probe file");
        if (set.ProbeSet && !set.ProbeSet->Name.empty())
            probes += " ('" + QuotedPiece(set.ProbeSet->Name) + "')";
        what += (what.empty() ? "" : ", ") + probes;
    }
    return what;
}

bool SetHasUnsavedWork(const CParaSet& set)
{
    return !UnsavedWorkOf(set).empty();
}

} // namespace

void CDeviceSetupPart::DeviceSetupButton_ReadNewClick(QObject*)
{
    if (!CurrentParaSet) {
        SetControlEnabled(DeviceSetupButton_ReadNew, false);
        return;
    }
    CParaSet* asked = CurrentParaSet;
    const bool unsaved = (!DeviceSetupButton_Write2File->isHidden() && DeviceSetupButton_Write2File->isEnabled()
                          && CurrentParaSet->FromFile)
                         || (!DEviceSetupButton_Write2Device->isHidden() && DEviceSetupButton_Write2Device->isEnabled());
    if (unsaved && Ask(5964, Optionen->GetText(5965), {Optionen->GetText(5813), Optionen->GetText(5870)}) != 2)
        return;
    // The window went on while the question waited: the set may be gone.
    if (CurrentParaSet != asked)
        return;
    // The set is read again from where it came from, which need not be the
    // destination the page names now (another set may have been opened).
    const bool fromFile = CurrentParaSet->FromFile;
    const std::string source = fromFile ? CurrentParaSet->FilePath
                               : CurrentParaSet->RootNode ? GetNodeText(CurrentParaSet->RootNode)
                                                          : std::string();
    CParaSet* before = CurrentParaSet;
    DeviceSetupButton_DeleteClick(nullptr);
    // The second question may have kept the set.
    if (CurrentParaSet == before && CurrentParaSet)
        return;
    if (!source.empty()) {
        SetCaption(Label_lastDeviceSetupDestination, source);
        SetTag(Label_lastDeviceSetupDestination, fromFile ? 5810 : 0);
        SetCaption(Button_DeviceSetupConnect, Optionen->GetText(5804));
        SetTag(Button_DeviceSetupConnect, 5804);
    }
    Button_DeviceSetupConnectClick(nullptr);
}

void CDeviceSetupPart::DeviceSetupButton_DeleteClick(QObject* sender)
{
    // The button removes the set whose device or file node is selected, not
    // the one whose parameters were shown before: a click on such a node
    // keeps the current set, and its file must not be the one deleted.
    if (QTreeWidgetItem* selected = sender ? DeviceSetup_TreeView->currentItem() : nullptr) {
        const bool setRoot = (!selected->parent() && selected != ComputerNode())
                             || NodePicture(selected) == CParaSet::ParameterFilePicture;
        if (CParaSet* chosen = setRoot ? NodeParaSet(selected) : nullptr)
            CurrentParaSet = chosen;
    }
    if (CParaSet* set = CurrentParaSet) {
        if (SetHasUnsavedWork(*set)) {
            const int answer = Ask(5876, Optionen->GetText(sender ? 5874 : 5878) + "\r\n" + UnsavedWorkOf(*set),
                                   {Optionen->GetText(SaveNoTextId), Optionen->GetText(SaveYesTextId)});
            // While a question waits the window goes on: a set removed or
            // left meanwhile is not removed again.
            if (answer != 2 || CurrentParaSet != set)
                return;
        }
        if (set->FromFile && sender) {
            // What the user is asked about is the file as it is now.
            const std::string path = set->FilePath;
            const FileStamp asked = StampFile(path);
            const int answer =
                Ask(5877, Optionen->GetText(5875), {Optionen->GetText(SaveNoTextId), Optionen->GetText(SaveYesTextId)});
            if (CurrentParaSet != set)
                return;
            std::vector<std::string> left;
            std::string reason;
            if (answer == 2 && !DeleteAskedFiles({{path, asked}}, left, reason))
                ShowMessage(Optionen->GetText(6210) + path + "\r\n" + reason);
        }
        DeviceSetup_TreeView->clearSelection();
        DeviceSetup_TreeView->setCurrentItem(nullptr);
        RemoveParaEditorControls(DeviceSetupParaViewPage);
        ShowTab(DeviceSetupViewPages, 1, false);
        FreeParaEditors(ShownDeviceSetupNode);
        ShownDeviceSetupNode = nullptr;
        ForgetShownCurve();
        QTreeWidgetItem* root = set->RootNode;
        std::unique_ptr<CParaSet> owned = TakeNodeParaSet(root); // the set itself
        CurrentParaSet = nullptr;
        owned.reset();
        DeleteSetupBranch(root);
        // With no set chosen there is nothing to reset.
        Button_SensorReset->hide();
        InfoLines({5860, 5861});
        for (QPushButton* button : {DeviceSetupButton_ReadNew, DEviceSetupButton_Write2Device,
                                    DeviceSetupButton_Write2File, DeviceSetupButton_Delete})
            SetControlEnabled(button, false);
    } else if (QTreeWidgetItem* selected = DeviceSetup_TreeView->currentItem()) {
        const bool deviceNode = !selected->parent() && selected != ComputerNode();
        const bool fileNode = NodePicture(selected) == CParaSet::ParameterFilePicture;
        if (deviceNode || fileNode) {
            ForgetShownCurve();
            TakeNodeParaSet(selected).reset();
            DeleteSetupBranch(selected);
            SetControlEnabled(Button_DeviceSetupConnect, true);
            SetControlEnabled(Button_DeviceSetupClose, true);
        }
    }
    SetControlEnabled(DeviceSetupButton_Delete, false);
}

bool CDeviceSetupPart::WriteToDevice(CParaSet& set)
{
    uint32_t code = 0;
    // Without a configured code only the question goes out: the device
    // stays out of service mode and nothing is written.
    ServiceAccessCode(code);
    // Every request lets pending messages through; meanwhile the user's
    // clicks and keys are held back, so nothing (read again, delete, another
    // device) frees the set or leaves the device in service mode half
    // written while the write holds it.
    const UserInputHold hold;
    const DeviceWriteResult result = WriteParaSetToDevice(
        set, code, [this](const std::string& line) { Info(line); }, DeviceSetup_InfoMemo);
    return result == DeviceWriteResult::Written;
}

void CDeviceSetupPart::DEviceSetupButton_Write2DeviceClick(QObject*)
{
    if (!CurrentParaSet)
        return;
    DeviceSetup_InfoMemo->clear();
    if (WriteToDevice(*CurrentParaSet))
        SetControlEnabled(DEviceSetupButton_Write2Device, false);
}

void CDeviceSetupPart::DeviceSetupButton_Write2FileClick(QObject*)
{
    CParaSet* set = CurrentParaSet;
    if (!set)
        return;
    DeviceSetup_InfoMemo->clear();
    const bool withSet = set->HasCalibrationSet && set->CalibrationSet;
    // A set that does not fit its device is not saved either: the files
    // would carry it into the device.
    if (const std::string misfit = withSet ? CalibrationSetMisfit(*set) : std::string(); !misfit.empty()) {
        Info(misfit);
        return;
    }
    // The set's own parameter file is saved over without a question unless
    // another program changed it; any other file of the name is asked about
    // first.
    const std::string ownFile = set->FilePath;
    const std::string defaultName = SaveFileNamePart(set->DeviceType + "_" + std::to_string(set->SerialNumber));
    std::string paraPath = set->FilePath;
    if (paraPath.empty()) {
        // The program folder may be read-only; then the project folder.
        std::string folder = Optionen->ProgPath;
        if (!SaveFolderWritable(folder) && SaveFolderWritable(Optionen->ProjectPath))
            folder = Optionen->ProjectPath;
        paraPath = AddTrailingBackslash(folder) + defaultName + ".mkp";
    }
    const bool listLines = Optionen->ShowOnlyChangeable == 0;
    // A file that could not be written, with the system's reason.
    auto failed = [this](const std::string& path, const std::string& reason) {
        Info(Optionen->GetText(SaveSaveFailedTextId) + path + " (" + reason + ")");
    };
    std::vector<std::pair<std::string, std::string>> files;
    std::string hexPath;
    std::string setName = set->CalibrationSetName;
    TStringList hexLines;
    if (withSet) {
        Info(Optionen->GetText(5879));
        if (setName.empty()) {
            FileDialogRequest request;
            request.Title = Optionen->GetText(5879);
            request.InitialDir = ExtractFilePath(paraPath);
            request.Filter = "*.hex|*.hex|*.*|*.*";
            request.FileName = defaultName;
            request.DefaultExt = "hex";
            FileChoice choice;
            if (!SaveFileDialog(request, choice)) {
                Info(Optionen->GetText(SaveCancelledTextId));
                return;
            }
            hexPath = choice.FileName;
            const std::string name = ExtractFileName(hexPath);
            setName = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
        } else {
            hexPath = AddTrailingBackslash(ExtractFilePath(paraPath)) + setName + ".hex";
        }
        paraPath = AddTrailingBackslash(ExtractFilePath(hexPath)) + ExtractFileName(paraPath);
    }
    if (paraPath != ownFile && FileExists(paraPath)
        && Ask(5998, Optionen->GetText(SaveReplaceParaFileTextId) + "\r\n\r\n" + paraPath,
               {Optionen->GetText(5813), Optionen->GetText(5998)})
               != 2) {
        Info(Optionen->GetText(SaveCancelledTextId));
        return;
    }
    // The set's own files are written over only with the user's word where
    // another program changed them since the set read or wrote them.
    std::string changedOutside;
    for (const std::string& path : {paraPath, hexPath})
        if (!path.empty() && FileExists(path)
            && (set->OwnParaFile.ChangedOnDisk(path) || set->OwnHexFile.ChangedOnDisk(path)))
            changedOutside += "\r\n" + path;
    if (!changedOutside.empty()
        && Ask(5998, Optionen->GetText(SaveOverOutsideChangeTextId) + "\r\n" + changedOutside,
               {Optionen->GetText(SaveNoTextId), Optionen->GetText(SaveYesTextId)})
               != 2) {
        Info(Optionen->GetText(SaveCancelledTextId));
        return;
    }
    // The window went on while a question waited: the set may be gone.
    if (CurrentParaSet != set)
        return;
    set->FilePath = paraPath;
    if (withSet) {
        if (set->CalibrationSetName.empty())
            set->CalibrationSet->Name = defaultName;
        set->CalibrationSetName = setName;
        set->SetFileValue("Para_CAL_SET_NAME", set->CalibrationSetName);
        set->CalibrationSet->UpdateOffsets();
        // The parameter file names the curve count the ".hex" holds, as
        // curves were added or deleted since the set was read: a reader
        // loads the ".hex" by that count.
        set->CalSetCount = static_cast<uint16_t>(set->CalibrationSet->CurveCount);
        set->SetFileValue("Para_CAL_SET_COUNT", IntToStr(set->CalSetCount));
        if (!set->CalibrationSet->WriteToLines(hexLines, set->CalibrationSetAddress)) {
            Info(Optionen->GetText(SaveCancelledTextId));
            return;
        }
        // The parameter file beside the ".hex" names its curves: one its
        // owner made read-only would refuse the save after the ".hex" was
        // written, and the two would disagree. Neither is written then.
        const int paraAttributes = FileGetAttr(paraPath);
        if (paraAttributes >= 0 && (paraAttributes & faReadOnly)) {
            failed(paraPath, SystemReasonPhrase(EACCES));
            return;
        }
        Info(hexPath);
        if (listLines)
            Info(hexLines);
        files.emplace_back(hexPath, hexLines.Text());
    }
    Info(Optionen->GetText(5882));
    Info(set->FilePath);
    if (listLines)
        Info(set->ParaLines);
    files.emplace_back(set->FilePath, set->ParaLines.Text());
    // Both files are written in full beside the old ones before either
    // replaces its old file: they change together or not at all.
    std::string reason;
    std::string failedPath;
    if (!WriteFilesTogether(files, &reason, &failedPath)) {
        failed(failedPath, reason);
        return;
    }
    set->OwnParaFile = {set->FilePath, StampFile(set->FilePath, files.back().second)};
    if (withSet) {
        set->OwnHexFile = {hexPath, StampFile(hexPath, files.front().second)};
        set->CalibrationSet->State = 1;
        // The node of the set's file name shows the name the save gave it.
        if (CPara* name = set->FindParaByAddress(CalibrationSetNameAddress, nullptr)) {
            int index = -1;
            name->Update(index);
            if (name->Editor)
                name->Editor->BindToPara(name->Editor->Label, name->Editor->Combo, *name);
        }
    }
    // What this program wrote is no other program's change for any set of
    // the tree that reads the same files.
    std::vector<const CParaSet::OwnFile*> written {&set->OwnParaFile};
    if (withSet)
        written.push_back(&set->OwnHexFile);
    for (const QTreeWidgetItem* node : SetOwnerNodes()) {
        CParaSet* other = NodeParaSet(node);
        if (!other || other == set)
            continue;
        for (CParaSet::OwnFile* own : {&other->OwnParaFile, &other->OwnHexFile})
            for (const CParaSet::OwnFile* file : written)
                if (CParaSet::SameFile(own->Path, file->Path))
                    own->Stamp = file->Stamp;
    }
    Info(Optionen->GetText(SaveOkayTextId));
}

bool CDeviceSetupPart::MayDropUnsavedWorkOf(const CParaSet& set)
{
    if (!SetHasUnsavedWork(set))
        return true;
    return Ask(5876, Optionen->GetText(5878) + "\r\n" + UnsavedWorkOf(set),
               {Optionen->GetText(SaveNoTextId), Optionen->GetText(SaveYesTextId)})
           == 2;
}

bool CDeviceSetupPart::MayDropUnsavedWork()
{
    // One question names every set whose changes would go.
    std::string names;
    for (const QTreeWidgetItem* node : SetOwnerNodes())
        if (const CParaSet* set = NodeParaSet(node); set && SetHasUnsavedWork(*set))
            names += "\r\n" + GetNodeText(node) + ": " + UnsavedWorkOf(*set);
    if (names.empty())
        return true;
    return Ask(5876, Optionen->GetText(5874) + "\r\n" + names,
               {Optionen->GetText(SaveNoTextId), Optionen->GetText(SaveYesTextId)})
           == 2;
}
