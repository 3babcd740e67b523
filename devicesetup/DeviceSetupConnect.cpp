// Connecting: a search over bus ids and baud rates, reading the device of a
// stored description, or opening a parameter file; each device or file
// found becomes a node of the tree with its parameter set.
#include "devicesetup/DeviceSetupPart.h"

#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/ErrorCodes.h"
#include "platform/BusyControl.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/InputHold.h"
#include "platform/Numbers.h"
#include "platform/Registry.h"
#include "platform/SerialPortList.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ConnectSearchTextId = 5806;
constexpr int ConnectFileTextId = 5810;
constexpr int ConnectNoParametersTextId = 6213;
constexpr int ConnectCurvesUnreadTextId = 6241;
constexpr int ConnectUnreadableValuesTextId = 6260;
constexpr size_t ConnectUnreadableLinesShown = 20;
constexpr int ConnectDefaultTimeoutMs = 2000;
constexpr int ConnectSearchTimeoutMs = 250;

// The bus ids of a search, in probe order: row 1 (0x10 to 0x1E), then 0x01
// to 0x0E, then the further rows; ids ending in F, 00 and F0 to FF never.
std::vector<std::string> ConnectSearchIds(int rows)
{
    std::vector<std::string> ids;
    auto add = [&ids](int id) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X", id);
        ids.push_back(text);
    };
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c <= 14; ++c)
            add(r * 16 + c);
        if (r == 1)
            for (int id = 1; id <= 14; ++id)
                add(id);
    }
    return ids;
}

std::vector<ChoiceItem> ConnectRegistryPortItems(int& preselect)
{
    std::vector<ChoiceItem> items;
    Registry registry(HKEY_LOCAL_MACHINE);
    if (registry.OpenKeyReadOnly("\\HARDWARE\\DEVICEMAP\\SERIALCOMM")) {
        TStringList names;
        registry.GetValueNames(names);
        for (int i = 0; i < names.Count(); ++i) {
            const std::string data = registry.ReadString(names[i]);
            if (data.find("COM") == std::string::npos)
                continue;
            int number = -1;
            if (!TryStrToInt(data.size() > 3 ? data.substr(3) : std::string(), number))
                number = -1;
            if (number < 0)
                continue;
            std::string text = Optionen->GetText(2038) + data;
            if (names[i].find("VCP") != std::string::npos)
                text += " " + Optionen->GetText(2053);
            items.push_back({text, number});
        }
    } else {
        for (int n = 1; n <= 8; ++n)
            items.push_back({Optionen->GetText(2038) + "COM" + IntToStr(n), n});
    }
    preselect = items.empty() ? -1 : 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Value == Optionen->PortIndex + 1)
            preselect = static_cast<int>(i);
    return items;
}

} // namespace

void CDeviceSetupPart::Button_DeviceSetupConnectClick(QObject*)
{
    DeviceSetup_TreeView->hide();
    GreyWhileBusy(Button_DeviceSetupConnect);
    SetControlEnabled(Button_DeviceSetupClose, false);
    // Every request lets pending messages through; meanwhile the user's
    // clicks and keys are held back (the prompt box and the dialogs shown
    // meanwhile answer as ever), so that no delete, read again or write
    // frees a set the connection holds or sends into the port between a
    // request and its answer.
    const UserInputHold hold;
    const int destination = GetTag(Label_lastDeviceSetupDestination);
    const bool search = destination == ConnectSearchTextId;
    readReport_.clear();
    try {
        switch (destination) {
        case ConnectSearchTextId: ConnectByDescription(true); break;
        case 0: ConnectByDescription(false); break;
        case ConnectFileTextId: OpenParameterFile(); break;
        default: break;
        }
    } catch (const EUserReason& reason) {
        // Why the parameter file does not read, in the interface's language.
        ShowError(reason.what());
    } catch (const std::exception&) {
        // What failed, in the interface's language; any other exception's
        // text is the library's and is not shown.
        ShowError(destination == ConnectFileTextId
                      ? InterfaceText("Die Parameterdatei konnte nicht ge\xF6" "ffnet werden.",
                                      "The parameter file could not be opened.")
                      : InterfaceText("Die Verbindung mit dem Ger\xE4t ist fehlgeschlagen.",
                                      "The connection to the device failed."));
    }

    DeviceSetup_TreeView->show();
    SetControlEnabled(Button_DeviceSetupConnect, true);
    SetControlEnabled(Button_DeviceSetupClose, true);
    if (CurrentParaSet) {
        if (host_)
            host_->EnterMode(4);
        if (QTreeWidgetItem* current = CurrentParaSet->CurrentCurveNode) {
            DeviceSetup_TreeView->setCurrentItem(current);
            DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
            current->setExpanded(true);
        }
        // A device whose branch stays empty says so, rather than nothing;
        // one whose reads failed on the line says that instead.
        if (CurrentParaSet->RootNode && CurrentParaSet->RootNode->childCount() == 0
            && CurrentParaSet->ReadFailures.empty())
            InfoLines({ConnectNoParametersTextId});
        for (const std::string& line : readReport_)
            Info(line);
    } else if (host_) {
        // A search reads no set: its results are the device nodes of the
        // tree, which device-setup mode shows with its own sheets. Nothing
        // read from device-setup mode keeps the window there as well; the
        // start screen would show beside the device-setup chooser.
        host_->EnterMode(search || host_->WindowMode() == 4 ? 4 : 0);
    }
    // The reset is offered for the set read, whether or not a node of it
    // shows yet.
    Button_SensorReset->setVisible(CurrentParaSet != nullptr);
}

void CDeviceSetupPart::ConnectByDescription(bool search)
{
    if (!MainPort)
        return;
    std::vector<std::string> ids;
    std::vector<std::string> bauds;
    if (search) {
        TControlBox* box = ControlBox;
        if (!box)
            return;
        box->SetTitle(Optionen->GetText(5815));
        TStringList captions;
        SplitString(Optionen->GetText(5816), '#', captions);
        box->ShowTwoButtons(Optionen->GetText(5812), Optionen->GetText(5813));
        box->AskCheckBoxes(Optionen->GetText(5817), captions, 1, -1, -1, -1, 2, -3, -4);
        const int answer = box->WaitForResult();
        if (answer != 1) {
            SetCaption(Label_lastDeviceSetupDestination, Optionen->GetText(ConnectSearchTextId));
            return;
        }
        int mask = 0;
        TryStrToInt(box->GetInput(), mask);
        if (mask & 0x10)
            bauds.push_back("9600");
        if (mask & 0x20)
            bauds.push_back("57600");
        if (mask & 0x40)
            bauds.push_back("115200");
        ids = ConnectSearchIds(mask & 1 ? 1 : mask & 2 ? 2 : mask & 4 ? 4 : 14);
        // Without a baud rate there is nothing to probe.
        if (bauds.empty()) {
            SetCaption(Label_lastDeviceSetupDestination, Optionen->GetText(ConnectSearchTextId));
            return;
        }
    }

    int found = 0;
    size_t idIndex = 0;
    size_t baudIndex = 0;
    auto endSearch = [&] {
        if (ControlBox)
            ControlBox->hide();
        if (search) {
            MainPort->SetTimeout(ConnectDefaultTimeoutMs);
            SetCaption(Label_lastDeviceSetupDestination, Optionen->GetText(ConnectSearchTextId));
        }
    };
    // The port would not open: it is closed again and the user told.
    auto refused = [&] {
        MainPort->Disconnect();
        ProcessPendingMessages();
        ShowDisconnected();
        ShowMessage(Optionen->GetText(1213));
        endSearch();
    };
    for (;;) {
        TStringList words;
        if (search) {
            const std::string probe = "??? @ " + bauds[baudIndex] + " baud ID(hex): " + ids[idIndex];
            SplitString(probe, ' ', words);
            SetCaption(Label_lastDeviceSetupDestination, probe);
        } else {
            SplitString(GetCaption(Label_lastDeviceSetupDestination), ' ', words);
        }
        int baud = 0;
        if (words.Count() < 6 || !TryStrToInt(words[2], baud) || baud <= 0) {
            // A description that does not name a baud rate and an id.
            endSearch();
            return;
        }

        if (!MainPort->Connected || MainPort->BaudRate() != baud) {
            int port = 0;
            if (MainPort->Connected) {
                port = MainPort->PortNumber();
                MainPort->Disconnect();
                ProcessPendingMessages();
                ShowDisconnected();
            } else {
                int preselect = 0;
                const std::vector<ChoiceItem> items = ConnectRegistryPortItems(preselect);
                // A port that the map puts on a path that is gone is not
                // offered: the question says which, and where it pointed.
                std::string question = Optionen->GetText(5811);
                for (const MissingMappedPort& missing : MissingMappedPorts())
                    question += "\n" + MissingMappedPortText(missing);
                TControlBox* box = ControlBox;
                int answer = 2;
                if (box) {
                    box->SetTitle(Optionen->GetText(5814));
                    box->ShowTwoButtons(Optionen->GetText(5812), Optionen->GetText(5813));
                    box->AskChoice(question, items, preselect);
                    answer = box->WaitForResult();
                }
                if (answer != 1 || !TryStrToInt(box->GetInput(), port)) {
                    endSearch();
                    return;
                }
            }
            ProcessPendingMessages();
            SleepMs(100);
            if (!MainPort->Connect(port, ProtocolKindQEL2, Optionen->HandshakeIndex, baud, nullptr, -1)) {
                refused();
                return;
            }
            ProcessPendingMessages();
            SleepMs(100);
            ShowPortOnComputerNode(port, words[2]);
        }
        long peer = 0;
        try {
            peer = hexstring2long(words[5]);
        } catch (const std::exception&) {
            endSearch();
            return;
        }
        if (MainPort->Codec)
            MainPort->Codec->SetPeerId(static_cast<uint8_t>(peer));
        // The page asks again for an answer the line lost or spoiled and
        // says itself what stays unread once the repeats are spent; the
        // port's own box would speak of an answer the next repeat makes
        // good.
        MainPort->SetShowErrors(false);

        if (search) {
            MainPort->SetTimeout(ConnectSearchTimeoutMs);
            const size_t total = ids.size() * bauds.size();
            const size_t progress = (ids.size() * baudIndex + idIndex) * 100 / total;
            if (TControlBox* box = ControlBox) {
                box->SetTitle(Optionen->GetText(5818));
                box->ShowText(Optionen->GetText(5819) + IntToStr(static_cast<int>(progress)) + "%"
                              + Optionen->GetText(5820) + "\r\n\r\n" + Optionen->GetText(5891) + IntToStr(found));
                box->ShowOneButton(Optionen->GetText(5813));
                box->show();
            }
        }

        int error = 0;
        DeviceIdentity identity;
        identity.Type = words[0];
        bool identified = AskDeviceIdentity(*MainPort, identity, error, search);
        if (!identity.Answered && error == ErrorCode::NotExecuted) {
            // The request could not even be written: the port went away
            // under its open handle (an adapter pulled, the line's far end
            // gone). It is closed and opened again as a port not open yet;
            // one that will not open is said so.
            const int port = MainPort->PortNumber();
            MainPort->Disconnect();
            ProcessPendingMessages();
            ShowDisconnected();
            if (!MainPort->Connect(port, ProtocolKindQEL2, Optionen->HandshakeIndex, baud, nullptr, -1)) {
                refused();
                return;
            }
            ShowPortOnComputerNode(port, words[2]);
            if (MainPort->Codec)
                MainPort->Codec->SetPeerId(static_cast<uint8_t>(peer));
            if (search)
                MainPort->SetTimeout(ConnectSearchTimeoutMs);
            identity.Type = words[0];
            identified = AskDeviceIdentity(*MainPort, identity, error, search);
        }
        if (identity.Answered)
            ++found;
        if (identified) {
            const std::string description = DeviceDescription(identity.Type, words[2], words[5], identity.SerialNumber);
            AddFoundDevice(description, identity, static_cast<int>(peer), search);
        }

        if (!search)
            break;
        ProcessPendingMessages();
        const bool cancelled = ControlBox && ControlBox->TakeResult() != 0;
        if (++idIndex >= ids.size()) {
            idIndex = 0;
            ++baudIndex;
        }
        if (cancelled || baudIndex >= bauds.size())
            break;
    }
    endSearch();
}

void CDeviceSetupPart::AddFoundDevice(const std::string& description, const DeviceIdentity& identity, int busId,
                                      bool search)
{
    // Outside a search the device read, or the node of its set, is the
    // destination the label names from now on, as a click on that node
    // would make it.
    auto nameDestination = [this, search](QTreeWidgetItem* node) {
        if (!search)
            SetCaption(Label_lastDeviceSetupDestination, GetNodeText(node));
    };
    for (int i = 1; i < DeviceSetup_TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = DeviceSetup_TreeView->topLevelItem(i);
        CParaSet* held = NodeParaSet(node);
        if (held && held->Identification == identity.Identification) {
            DeviceSetup_TreeView->setCurrentItem(node);
            // The device answered here: its set's requests go here.
            held->BusId = busId;
            MakeSetCurrent(held);
            nameDestination(node);
            return;
        }
        if (GetNodeText(node) == description) {
            if (search)
                return;
            // The device now answers with another identification: its old
            // set and branch give way to the new one, once the user lets
            // their unsaved changes go; else the old set stays as it was.
            if (held) {
                if (!MayDropUnsavedWorkOf(*held) || NodeParaSet(node) != held) {
                    if (NodeParaSet(node) == held) {
                        DeviceSetup_TreeView->setCurrentItem(node);
                        MakeSetCurrent(held);
                        nameDestination(node);
                    }
                    return;
                }
                ForgetShownCurve();
                FreeParaEditors(ShownDeviceSetupNode);
                ShownDeviceSetupNode = nullptr;
                TakeNodeParaSet(node).reset();
                DeleteSetupChildren(node);
            }
            ReadDeviceSet(node, identity, busId);
            nameDestination(node);
            return;
        }
    }
    QTreeWidgetItem* node = AddNode(DeviceSetup_TreeView, description);
    SetNodePicture(node, DeviceTypePicture(identity.Type));
    if (search)
        return;
    const std::string caption = GetCaption(Button_DeviceSetupConnect);
    SetCaption(Button_DeviceSetupConnect, Optionen->GetText(5893));
    ProcessPendingMessages();
    ReadDeviceSet(node, identity, busId);
    SetCaption(Button_DeviceSetupConnect, caption);
    nameDestination(node);
}

void CDeviceSetupPart::ReadDeviceSet(QTreeWidgetItem* node, const DeviceIdentity& identity, int busId)
{
    auto set = std::make_unique<CParaSet>(ParaSetSource::Device, identity.Identification,
                                          static_cast<int8_t>(Optionen->UserLevel), node, MainPort);
    set->SerialNumber = identity.SerialNumber;
    set->BusId = busId;
    // The tree shows the node of the set read, which the page works on.
    DeviceSetup_TreeView->setCurrentItem(node);
    MakeSetCurrent(SetNodeParaSet(node, std::move(set)));
    // What could not be read is missing from the set shown (a part of the
    // branch, curves): the user hears of it at once, with the line's cause,
    // not when a write has lost it.
    if (!CurrentParaSet)
        return;
    std::vector<std::string> lines = CurrentParaSet->ReadFailureLines();
    if (CurrentParaSet->UnreadCurves > 0)
        lines.push_back(Optionen->GetText(ConnectCurvesUnreadTextId) + " " + IntToStr(CurrentParaSet->UnreadCurves));
    if (lines.empty())
        return;
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "\r\n") + line;
    ShowMessage(text);
    readReport_.insert(readReport_.end(), lines.begin(), lines.end());
}

void CDeviceSetupPart::OpenParameterFile()
{
    // The chosen file, not the caption: a language switch relabels that.
    const std::string fileText = Optionen->GetText(ConnectFileTextId);
    std::string destination = DestinationFile.empty() ? fileText : DestinationFile;
    if (!FileExists(destination)) {
        if (destination != fileText) {
            const int answer = Ask(5804,
                                   Optionen->GetText(6202) + "\r\n\r\n" + destination + "\r\n\r\n"
                                       + Optionen->GetText(6203),
                                   {Optionen->GetText(1004), Optionen->GetText(6204)});
            if (answer != 2)
                return;
        }
        FileDialogRequest request;
        request.Filter = "*.mkp|*.mkp";
        if (destination != fileText) {
            const std::string folder = ExtractFilePath(destination);
            request.InitialDir = !folder.empty() && DirectoryExists(folder) ? folder : "/";
        }
        FileChoice choice;
        if (!OpenFileDialog(request, choice))
            return;
        destination = choice.FileName;
        Optionen->LastConnectedDevice = destination;
        DestinationFile = destination;
        SetCaption(Label_lastDeviceSetupDestination, destination);
        Optionen->Save();
    }

    QTreeWidgetItem* computer = ComputerNode();
    if (!computer)
        return;
    // One file is one set: a file that a file's set of the tree already
    // reads or saved into selects that set. A device's set saved into the
    // file is the device's, not the file's: the file gets a set of its own.
    bool known = false;
    for (int k = 0; k < computer->childCount(); ++k) {
        QTreeWidgetItem* owner = computer->child(k);
        CParaSet* set = NodeParaSet(owner);
        if (set && CParaSet::SameFile(set->FilePath, destination)) {
            DeviceSetup_TreeView->show();
            DeviceSetup_TreeView->setFocus();
            DeviceSetup_TreeView->setCurrentItem(owner);
            MakeSetCurrent(set);
            known = true;
            break;
        }
    }
    if (!known) {
        // The node is held here until its set is made; from then on the tree
        // holds the node and the node the set.
        auto made = std::make_unique<QTreeWidgetItem>(computer);
        QTreeWidgetItem* node = made.get();
        SetNodeText(node, ExtractFileName(destination));
        SetNodePicture(node, CParaSet::ParameterFilePicture);
        DeviceSetup_TreeView->setCurrentItem(node);
        MakeSetCurrent(SetNodeParaSet(node, std::make_unique<CParaSet>(ParaSetSource::ParameterFile, destination,
                                                                       static_cast<int8_t>(Optionen->UserLevel),
                                                                       node, nullptr)));
        (void)made.release();
        // Values the set could not take are named with their lines: the
        // set shows and saves their parameters' defaults instead.
        if (CurrentParaSet && !CurrentParaSet->UnreadableFileValues.empty()) {
            // At most a screenful of lines: a file of thousands says how
            // many more there are.
            std::string text = Optionen->GetText(ConnectUnreadableValuesTextId) + "\r\n" + destination;
            const std::vector<std::string>& faults = CurrentParaSet->UnreadableFileValues;
            const size_t shown = std::min(faults.size(), ConnectUnreadableLinesShown);
            for (size_t i = 0; i < shown; ++i)
                text += "\r\n" + faults[i];
            if (faults.size() > shown)
                text += "\r\n" + InterfaceText("... und " + std::to_string(faults.size() - shown) + " weitere Zeilen",
                                                "... and " + std::to_string(faults.size() - shown) + " more lines");
            ShowMessage(text);
        }
        if (CurrentParaSet && !CurrentParaSet->CalibrationFileFault.empty()) {
            Info(CurrentParaSet->CalibrationFileFault);
            ShowMessage(CurrentParaSet->CalibrationFileFault);
        }
        node->setExpanded(false);
        const bool whole = Optionen->ShowOnlyChangeable > 0 && Optionen->UserLevel == 1;
        if (whole)
            ExpandSetupBranch(node);
        else
            node->setExpanded(true);
        DeviceSetup_TreeView->show();
    }
    computer->setExpanded(true);
}
