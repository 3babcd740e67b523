// The device-setup tree once sets hang in it: clicks by node kind, the
// branch a selection shows, one editor per parameter of that branch, edits
// validated and stored into the set, and curves dragged into another set.
#include "devicesetup/DeviceSetupPart.h"
#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/CurvePage.h"
#include "devicesetup/SweepSimulation.h"

#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/CalibrationFit.h"
#include "devicesetup/CurveAssembly.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "platform/Application.h"
#include "platform/BusyControl.h"
#include "platform/ChartSeries.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/PageTabs.h"
#include "platform/StorableText.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "views/InputValue.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr int TreeParaViewPage = 0;
constexpr int TreeCurveViewPage = 1;
constexpr int TreeCurveGeneratorPage = 2;
constexpr int TreeEditorLeft = 10;
constexpr int TreeEditorWidth = 200;
constexpr int TreeValueNotValidTextId = 5887;
constexpr int TreeForbiddenCharactersTextId = 5886;
constexpr int TreeTextTooLongTextId = 6248;
constexpr int TreeDoneTextId = 5881;

bool TreeIsParaPicture(int picture)
{
    return picture == ParaPictureEditable || picture == ParaPictureReadOnly;
}

void TreePaintControl(QWidget* control, QPalette::ColorRole role, Qt::GlobalColor colour)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

// The label shows the caption, with a message in red after it when given.
void TreeMarkEditor(CInputValue& editor, const std::string& caption, const std::string& message)
{
    SetCaption(editor.Label, message.empty() ? caption : caption + message);
    TreePaintControl(editor.Label, QPalette::WindowText, message.empty() ? Qt::black : Qt::red);
}

// Red while no item is chosen and the typed text ends in "?".
void TreeColourCombo(CInputValue& editor)
{
    const std::string text = GetText(editor.Combo);
    const bool chosen = editor.Combo->currentIndex() >= 0 && editor.Combo->itemText(editor.Combo->currentIndex())
                                                                 == editor.Combo->currentText();
    TreePaintControl(editor.Combo, QPalette::Base, !chosen && !text.empty() && text.back() == '?' ? Qt::red : Qt::white);
}

// Whether a value fits the parameter's bits as they are stored: two's
// complement for SignedDez, unsigned for every other type.
bool TreeValueFitsBits(const CPara& para, long long value)
{
    const uint32_t field = para.FirstBit >= 0 && para.FirstBit < 32 ? para.Mask >> para.FirstBit : 0;
    int bits = 0;
    while (bits < 32 && (field >> bits) != 0)
        ++bits;
    if (bits == 0)
        return value == 0;
    if (para.ValueType == ParaTypeSignedDez)
        return value >= -(1LL << (bits - 1)) && value < (1LL << (bits - 1));
    return value >= 0 && value < (1LL << bits);
}

bool TreeHasForbiddenCharacter(const std::string& text)
{
    // ä Ä ü Ü ö Ö ß in the device's code page, and the file's separators.
    return text.find_first_of("\xE4\xC4\xFC\xDC\xF6\xD6\xDF#|") != std::string::npos;
}

// Tells the part when an editor's combo box gets the focus.
class TreeEditorFocusWatch : public QObject {
public:
    TreeEditorFocusWatch(CDeviceSetupPart& part, QComboBox* combo) : QObject(combo), part_(part), combo_(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            part_.ShowParaHint(combo_);
        return false;
    }

private:
    CDeviceSetupPart& part_;
    QComboBox* combo_;
};

int TreeSiblingIndex(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    return node->parent() ? node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node)) : -1;
}

} // namespace

bool CDeviceSetupPart::SomethingToWrite() const
{
    const CParaSet* set = CurrentParaSet;
    return set
           && (!set->ChangedAddresses.empty() || set->Modified
               || (set->HasCalibrationSet && set->CalibrationSet && set->CalibrationSet->State == 2));
}

void CDeviceSetupPart::UpdateWriteButtons()
{
    if (!CurrentParaSet)
        return;
    SetControlEnabled(DeviceSetupButton_ReadNew, true);
    // A calibration set written into the device keeps its changed state for
    // the files; the device holds it, so only a change since then (which
    // marks the set modified) is left to write there.
    const CParaSet& set = *CurrentParaSet;
    SetControlEnabled(DEviceSetupButton_Write2Device, !set.FromFile && (!set.ChangedAddresses.empty() || set.Modified));
    SetControlEnabled(DeviceSetupButton_Write2File, CurrentParaSet->FromFile || SomethingToWrite());
}

void CDeviceSetupPart::DeviceSetup_TreeViewMouseDown(QObject* sender, Qt::MouseButton button, int x, int y)
{
    for (QPushButton* b : {DeviceSetupButton_ReadNew, DEviceSetupButton_Write2Device, DeviceSetupButton_Write2File,
                           DeviceSetupButton_Delete})
        SetControlEnabled(b, false);
    ShowTab(DeviceSetupViewPages, TreeCurveGeneratorPage, false);
    QTreeWidget* tree = DeviceSetup_TreeView;
    QTreeWidgetItem* hit = sender ? tree->itemAt(x, y) : nullptr;
    if (sender && !hit) {
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
        RemoveParaEditorControls(DeviceSetupParaViewPage);
        ShowTab(DeviceSetupViewPages, TreeCurveViewPage, false);
        // No set is chosen before the page's buttons follow: the reset is
        // not offered for the set left behind.
        CurrentParaSet = nullptr;
        DeviceSetupViewPagesChange(nullptr);
        FreeParaEditors(ShownDeviceSetupNode);
        ShownDeviceSetupNode = nullptr;
        InfoLines({5860, 5861});
        return;
    }
    if (sender)
        tree->setCurrentItem(hit);
    QTreeWidgetItem* selected = tree->currentItem();
    if (!selected)
        return;

    if (selected == ComputerNode()) {
        RemoveParaEditorControls(DeviceSetupParaViewPage);
        ShowTab(DeviceSetupViewPages, TreeCurveViewPage, false);
        FreeParaEditors(ShownDeviceSetupNode);
        InfoLines({5860, 5861});
        ShownDeviceSetupNode = nullptr;
        CurrentParaSet = nullptr;
        DeviceSetupViewPagesChange(nullptr);
        ProcessPendingMessages();
        if (button == Qt::RightButton) {
            CalibCurveUp->setVisible(false);
            CalibCuveDown->setVisible(false);
            CalibCurveClear->setVisible(false);
            DeviceSetupCloseCOMPort->setVisible(true);
            DeviceSetupCloseCOMPort->setEnabled(MainPort && MainPort->Connected);
            if (sender)
                DeviceSetupCalibCurveMoveMenu->popup(tree->viewport()->mapToGlobal(QPoint(x, y)));
        }
        return;
    }
    // A set's own node highlighted makes that set the one the page shows and
    // the buttons act on: a branch of another set shown so far goes.
    auto takeSetOfNode = [this, selected] {
        if (CParaSet* set = NodeParaSet(selected))
            MakeSetCurrent(set);
    };
    if (!selected->parent()) {
        // A device node: it becomes the destination.
        SetCaption(Button_DeviceSetupConnect, Optionen->GetText(5804));
        SetTag(Button_DeviceSetupConnect, 5804);
        SetCaption(Label_lastDeviceSetupDestination, GetNodeText(selected));
        SetTag(Label_lastDeviceSetupDestination, 0);
        InfoLines({5868});
        if (!NodeParaSet(selected))
            Button_DeviceSetupConnectClick(nullptr);
        else
            takeSetOfNode();
        SetControlEnabled(DeviceSetupButton_Delete, CurrentParaSet != nullptr);
        DeviceSetupViewPagesChange(nullptr);
    } else if (selected->parent() == ComputerNode()) {
        takeSetOfNode();
        InfoLines({5869});
        SetControlEnabled(DeviceSetupButton_Delete, true);
        DeviceSetupViewPagesChange(nullptr);
    } else {
        QTreeWidgetItem* owner = selected;
        while (owner->parent() && owner->parent() != ComputerNode())
            owner = owner->parent();
        MakeSetCurrent(NodeParaSet(owner));
        ShownDeviceSetupNode = CurrentParaSet ? SelectDeviceSetupNode(selected) : nullptr;
        ProcessPendingMessages();
    }

    if (CurrentParaSet)
        UpdateWriteButtons();
    selected = tree->currentItem();
    if (selected && ShownDeviceSetupNode) {
        CPara* focus = TreeIsParaPicture(NodePicture(selected)) ? NodePara(selected) : nullptr;
        ShowCalibrationCurve(ShownDeviceSetupNode, focus);
    }
    // A value of the set not read because the port reaches another device
    // by now: the memo says which.
    if (CurrentParaSet && !CurrentParaSet->LineRefusal.empty())
        Info(std::exchange(CurrentParaSet->LineRefusal, std::string()));
    if (!selected || !CurrentParaSet)
        return;
    const int index = TreeSiblingIndex(selected);
    const bool shownCurve = ShownDeviceSetupNode
                            && (ShownDeviceSetupNode->parent() == CurrentParaSet->CalibrationNode
                                || ShownDeviceSetupNode == CurrentParaSet->CurrentCurveNode);
    if (sender && button == Qt::LeftButton) {
        const bool drag = index > CurrentParaSet->SetParaNodeCount && ShownDeviceSetupNode
                          && ShownDeviceSetupNode->parent() == CurrentParaSet->CalibrationNode;
        tree->setDragEnabled(drag);
    }
    const int picture = NodePicture(selected);
    if (button == Qt::RightButton && index > CurrentParaSet->SetParaNodeCount && shownCurve
        && (picture == CurvePicture || picture == MeasuredCurvePicture)) {
        const int siblings = selected->parent() ? selected->parent()->childCount() : 0;
        CalibCurveUp->setVisible(true);
        CalibCurveUp->setEnabled(index > CurrentParaSet->SetParaNodeCount + 1);
        CalibCuveDown->setVisible(true);
        CalibCuveDown->setEnabled(index < siblings - 1);
        CalibCurveClear->setVisible(true);
        CalibCurveClear->setEnabled(true);
        DeviceSetupCloseCOMPort->setVisible(false);
        if (sender)
            DeviceSetupCalibCurveMoveMenu->popup(tree->viewport()->mapToGlobal(QPoint(x, y)));
    }
}

void CDeviceSetupPart::ShowCalibrationCurve(QTreeWidgetItem* shown, CPara* focus)
{
    if (shown) {
        RemoveParaEditorControls(DeviceSetupParaViewPage);
        FreeParaEditors(CurrentParaSet ? CurrentParaSet->RootNode : nullptr);
        if (shown != paraPageNode_) {
            // The page of a wide branch shown before would keep its width
            // and its scrolled place: the next branch would look empty.
            paraPageNode_ = shown;
            DeviceSetupParaViewPage->resize(DeviceSetupParaViewScroll->viewport()->size());
            DeviceSetupParaViewScroll->horizontalScrollBar()->setValue(0);
            DeviceSetupParaViewScroll->verticalScrollBar()->setValue(0);
        }
        int top = 5;
        BuildParaEditors(DeviceSetupParaViewPage, shown, 0, top, focus);
    }
    ShowCurveOfBranch();
}

void CDeviceSetupPart::ShowCurveOfBranch()
{
    CParaSet* set = CurrentParaSet;
    if (!set || !CurvePage)
        return;
    const bool curveBranch = ShownDeviceSetupNode
                             && (ShownDeviceSetupNode == set->CurrentCurveNode
                                 || (set->CalibrationNode && ShownDeviceSetupNode->parent() == set->CalibrationNode));
    const int curve = curveBranch && set->CalibrationSet ? set->CurveInFocus : -1;
    CurvePage->ShowCalibrationCurve(set, set->CalibrationSet.get(), curve);
    ShowTab(DeviceSetupViewPages, TreeCurveViewPage, curve >= 0);
}

void CDeviceSetupPart::DeviceSetup_TreeViewDblClick(QObject*)
{
    QTreeWidgetItem* selected = DeviceSetup_TreeView->currentItem();
    if (selected && !selected->parent() && selected != ComputerNode())
        Button_DeviceSetupConnectClick(nullptr);
}

void CDeviceSetupPart::KeepKeysInTree()
{
    QTreeWidget* tree = DeviceSetup_TreeView;
    if (tree->isVisible() && tree->isEnabled() && !tree->hasFocus())
        tree->setFocus(Qt::OtherFocusReason);
}

bool CDeviceSetupPart::FocusCurrentParaEditor()
{
    const CPara* para = NodePara(DeviceSetup_TreeView->currentItem());
    if (!para || !para->Editor || !para->Editor->Combo)
        return false;
    QComboBox* combo = para->Editor->Combo;
    if (!combo->isVisible() || !combo->isEnabled())
        return false;
    DeviceSetupParaViewScroll->ensureWidgetVisible(combo);
    combo->setFocus(Qt::TabFocusReason);
    return true;
}

bool CDeviceSetupPart::DeviceSetup_TreeViewDragOver(QObject* sender, QTreeWidgetItem* target)
{
    if (sender != DeviceSetup_TreeView || !target || NodePicture(target) != CalibrationPicture)
        return false;
    QTreeWidgetItem* dragged = DeviceSetup_TreeView->currentItem();
    return dragged && dragged->parent() != target;
}

void CDeviceSetupPart::DeviceSetup_TreeViewDragDrop(QObject* sender, QTreeWidgetItem* target, QTreeWidgetItem* dragged)
{
    if (sender != DeviceSetup_TreeView || !target || !dragged || !DeviceSetup_TreeViewDragOver(sender, target))
        return;
    CParaSet* to = NodeParaSet(target->parent());
    CParaSet* from = dragged->parent() ? NodeParaSet(dragged->parent()->parent()) : nullptr;
    if (!to || !from || !to->CalibrationSet || !from->CalibrationSet)
        return;
    const int index = TreeSiblingIndex(dragged) - from->SetParaNodeCount - 1;
    const CCalibrationCurve* source = from->CalibrationSet->Curve(index);
    if (!source)
        return;
    if (!CurveRoomLeft(*to)) {
        ShowMessage(CurveRoomText(*to));
        return;
    }
    std::unique_ptr<CCalibrationCurve> copy =
        CCalibrationCurve::CreateCopy(static_cast<int>(to->CalibrationSet->Curves.Count()), *source);
    std::string name = copy->Name;
    // The number goes at the end of the name, which keeps within the 31
    // characters a curve block holds.
    for (int n = 2; to->CalibrationSet->Curves.IndexOf(name) >= 0; ++n)
        name = copy->Name.substr(0, CurveTextMaxLength - IntToStr(n).size()) + IntToStr(n);
    copy->Name = name;
    // The branches below are rebuilt: the editors shown go first, and the
    // page then shows the copy.
    RemoveParaEditorControls(DeviceSetupParaViewPage);
    FreeParaEditors(ShownDeviceSetupNode);
    ShownDeviceSetupNode = nullptr;
    if (!AddCurveToCalibrationSet(*to, std::move(copy)))
        return;
    if (to->StoffPara) {
        int value = -1;
        to->StoffPara->Update(value);
    }
    to->RebuildCalibrationNode();
    // The copy is selected in its set's branch, unfolded, and shown as a
    // click on it shows it; the memo says where it went under which name.
    QTreeWidgetItem* copied = to->CalibrationNode
                                  ? to->CalibrationNode->child(to->SetParaNodeCount + to->CalibrationSet->Curves.Count())
                                  : nullptr;
    if (!copied)
        return;
    for (QTreeWidgetItem* above = copied->parent(); above; above = above->parent())
        above->setExpanded(true);
    DeviceSetup_TreeView->setCurrentItem(copied);
    DeviceSetup_TreeView->scrollToItem(copied);
    DeviceSetup_TreeViewMouseDown(nullptr, Qt::LeftButton, 0, 0);
    // "Kalibrierkurven (<set>): <name> -> fertig!"
    Info(GetNodeText(to->CalibrationNode) + " (" + (to->RootNode ? GetNodeText(to->RootNode) : std::string())
         + "): " + name + " " + Optionen->GetText(TreeDoneTextId));
}

QTreeWidgetItem* CDeviceSetupPart::SelectDeviceSetupNode(QTreeWidgetItem* node)
{
    CParaSet* set = CurrentParaSet;
    if (!node || !set)
        return nullptr;
    // A curve shown: its tab, and the validation points only on the curve
    // they were projected for while they can still be projected.
    auto showCurveTab = [this, set] {
        ShowTab(DeviceSetupViewPages, TreeCurveViewPage, true);
        const int destination = CurveGenerator->NewCurve_BeamDestination->currentIndex();
        CurvePage->CalibCurve_RefPoints->SetActive(destination >= 0 && destination + 1 == set->CurveInFocus
                                                   && CurveGenerator->NewCurve_BeamAction->isEnabled());
    };
    auto curveNumber = [set](const QTreeWidgetItem* curve) { return TreeSiblingIndex(curve) - set->SetParaNodeCount; };
    QTreeWidgetItem* result = nullptr;
    switch (NodePicture(node)) {
    case IdentificationPicture:
        set->CurveInFocus = -1;
        InfoLines({5865});
        result = node;
        break;
    case PortsPicture:
        set->CurveInFocus = -1;
        InfoLines({5866});
        result = node;
        break;
    case CurrentCurvePicture:
        set->CurveInFocus = set->GetActiveCurve();
        InfoLines({5863});
        result = node;
        break;
    case CurvePicture:
        set->CurveInFocus = curveNumber(node);
        InfoLines({5862});
        showCurveTab();
        result = node;
        break;
    case CalibrationPicture:
        set->CurveInFocus = -1;
        ShowTab(DeviceSetupViewPages, TreeCurveGeneratorPage, true);
        DeviceSetupViewPages->setCurrentIndex(TreeCurveGeneratorPage);
        DeviceSetupViewPagesChange(nullptr);
        result = node;
        break;
    case DerivatePicture:
        set->CurveInFocus = -1;
        result = node->parent() && NodePicture(node->parent()) == DerivatePicture ? node->parent() : node;
        break;
    case MeasuredCurvePicture:
        set->CurveInFocus = set->GetActiveCurve();
        InfoLines({5863});
        showCurveTab();
        result = set->CurrentCurveNode;
        break;
    case ParaPictureEditable:
    case ParaPictureReadOnly: {
        QTreeWidgetItem* branch = node->parent();
        while (branch && TreeIsParaPicture(NodePicture(branch)))
            branch = branch->parent();
        if (branch == set->CurrentCurveNode)
            set->CurveInFocus = set->GetActiveCurve();
        else if (branch && branch->parent() && NodePicture(branch->parent()) == CalibrationPicture)
            set->CurveInFocus = curveNumber(branch);
        else
            set->CurveInFocus = -1;
        DeviceSetupViewPages->setCurrentIndex(TreeParaViewPage);
        DeviceSetupViewPagesChange(nullptr);
        result = branch;
        break;
    }
    case ConditionsPicture:
        set->CurveInFocus = -1;
        InfoLines({5867});
        result = node;
        break;
    case OffsetLinesPicture:
        set->CurveInFocus = -1;
        InfoLines({6201});
        result = node;
        break;
    default: break;
    }
    DeviceSetupViewPagesChange(nullptr);
    return result;
}

void CDeviceSetupPart::BuildParaEditors(QWidget* box, QTreeWidgetItem* node, int depth, int& top, CPara* selected)
{
    if (!box || !node)
        return;
    CInputValue* focus = nullptr;
    int right = (depth + 1) * TreeEditorWidth + TreeEditorLeft;
    BuildParaEditorColumn(box, node, depth * TreeEditorWidth + TreeEditorLeft, top, selected, focus, right);
    // A caption wider than its column widens the scrolled page.
    box->resize(std::max(box->width(), right + TreeEditorLeft), std::max(box->height(), top + 5));
    if (focus && focus->Combo->isEnabled())
        focus->Combo->setFocus();
    if (selected && depth == 0) {
        DeviceSetup_InfoMemo->clear();
        Info(selected->GetCaption());
        Info(selected->GetHint());
    }
}

void CDeviceSetupPart::BuildParaEditorColumn(QWidget* box, QTreeWidgetItem* node, int left, int& top, CPara* selected,
                                             CInputValue*& focus, int& right)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        CPara* para = NodePara(child);
        if (!para || !TreeIsParaPicture(NodePicture(child)))
            continue;
        para->Editor.reset(CInputValue::CreateForPara(box, left, top, TreeEditorWidth, *para));
        CInputValue* editor = para->Editor.get();
        editor->Label->show();
        editor->Combo->show();
        QComboBox* combo = editor->Combo;
        // The caption stands whole above its box: the box begins below the
        // caption's line, so that it covers none of its letters.
        const QRect caption = editor->Label->geometry();
        combo->move(combo->x(), std::max(combo->y(), caption.bottom() + 1));
        editor->Bottom = combo->geometry().bottom() + 1;
        combo->installEventFilter(new TreeEditorFocusWatch(*this, combo));
        // A value is taken when its entry is finished: an item chosen, or a
        // typed text ended by Enter or by leaving the box. The keys on the
        // way to it ("1" of "1000", "-" of "-5") are no values of their own.
        // The box also chooses the item a typed text names as the focus
        // leaves it, inside the focus change of the box clicked next.
        QObject::connect(combo, &QComboBox::activated, combo, [this, combo] { ParameterEntryFinished(combo); });
        if (QLineEdit* line = combo->lineEdit()) {
            // While an entry is typed the write buttons are offered: a click
            // on one ends the entry, which is taken before the write.
            QObject::connect(line, &QLineEdit::textEdited, combo, [this, owner = para->Owner] {
                if (!CurrentParaSet || owner != CurrentParaSet)
                    return;
                if (!typingOfferedWrite_) {
                    typingOfferedWrite_ = true;
                    writeDeviceBeforeTyping_ = DEviceSetupButton_Write2Device->isEnabled();
                    writeFileBeforeTyping_ = DeviceSetupButton_Write2File->isEnabled();
                }
                EnableWriteButtons(CurrentParaSet);
            });
            QObject::connect(line, &QLineEdit::editingFinished, combo, [this, combo, line] {
                if (!line->isModified())
                    return;
                line->setModified(false);
                ParameterEntryFinished(combo);
            });
        }
        if (para->Name == "Para_FI_NAME") {
            QFont font = combo->font();
            font.setBold(true);
            combo->setFont(font);
        }
        if (para == selected)
            focus = editor;
        const int editorRight = std::max(caption.right(), combo->geometry().right()) + 1;
        right = std::max(right, editorRight);
        if (child->childCount() > 0) {
            // The dependents stand to the right, at the same height, beyond
            // this editor's caption; the next editor below all of them.
            const int next = std::max(left + TreeEditorWidth, editorRight + TreeEditorLeft);
            BuildParaEditorColumn(box, child, next, top, selected, focus, right);
            top = std::max(top, editor->Bottom);
        } else {
            top = editor->Bottom;
        }
    }
}

void CDeviceSetupPart::FreeParaEditors(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // An entry whose editor goes is over: the next entry starts from the
    // write buttons as they stand then.
    typingOfferedWrite_ = false;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        if (CPara* para = NodePara(child))
            para->Editor.reset();
        FreeParaEditors(child);
    }
}

void CDeviceSetupPart::RemoveParaEditorControls(QWidget* box)
{
    if (!box)
        return;
    const QObject* keepLabel = PendingParaEditor ? PendingParaEditor->Label : nullptr;
    const QObject* keepCombo = PendingParaEditor ? PendingParaEditor->Combo : nullptr;
    const QObjectList children = box->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == keepLabel || widget == keepCombo)
            continue;
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QComboBox*>(widget)) {
            widget->hide();
            widget->setParent(nullptr);
        }
    }
}

void CDeviceSetupPart::ShowParaHint(QObject* control)
{
    if (!CurrentParaSet)
        return;
    if (CPara* para = CurrentParaSet->FindParaOfControl(control, CurrentParaSet->RootNode)) {
        DeviceSetup_InfoMemo->clear();
        Info(para->GetCaption());
        Info(para->GetHint());
    }
}

void CDeviceSetupPart::MarkChanged(CPara& para)
{
    CParaSet& set = *CurrentParaSet;
    if (set.CurveInFocus < 1) {
        set.NoteEditedAddress(static_cast<uint32_t>(para.Address));
    } else {
        set.Modified = true;
    }
    EnableWriteButtons(&set);
}

void CDeviceSetupPart::ParameterEntryFinished(QComboBox* combo)
{
    CParaSet* set = CurrentParaSet;
    CPara* para = set ? set->FindParaOfControl(combo, set->RootNode) : nullptr;
    if (!para)
        return;
    if (para->OptionListId == -1) {
        // The computed lists rebuild their branch with the value itself: it
        // is taken once the key, click or focus change that ended the entry
        // is done.
        QPointer<QComboBox> edited(combo);
        AfterThisEvent(DeviceSetupParaViewPage, [this, edited] {
            if (edited)
                ParameterChange(edited);
        });
        return;
    }
    ParameterChange(combo);
}

void CDeviceSetupPart::ParameterChange(QObject* control)
{
    // The editor a rebuild took away ends nothing more.
    if (PendingParaEditor && control == PendingParaEditor->Combo)
        return;
    PendingParaEditor.reset();
    if (!CurrentParaSet)
        return;
    CParaSet& set = *CurrentParaSet;
    CPara* found = set.FindParaOfControl(control, set.RootNode);
    if (!found || !found->Editor)
        return;
    CPara& para = *found;
    CInputValue& editor = *para.Editor;

    const std::string caption = para.GetCaption();
    std::string text = GetText(editor.Combo);
    int chosen = -1;
    bool stored = false;
    if (para.OptionListId == -1) {
        int value = 0;
        editor.GetInt(value);
        // Choosing another measured curve rebuilds the calibration branch.
        const bool curveBranchShown =
            ShownDeviceSetupNode
            && (ShownDeviceSetupNode == set.CurrentCurveNode || ShownDeviceSetupNode == set.CalibrationNode
                || ShownDeviceSetupNode->parent() == set.CalibrationNode);
        if (para.Name == "Para_STOFF" && curveBranchShown) {
            FreeParaEditors(ShownDeviceSetupNode);
            ShownDeviceSetupNode = nullptr;
        }
        MarkChanged(para);
        stored = true;
        set.HandleSpecialPara(4, &para, nullptr, value);
        ShowCalibrationCurve(nullptr, nullptr);
        chosen = value;
    } else {
        // Only a value that is stored marks its word changed: a refused one
        // shows as refused and leaves the word as it was.
        const std::string bad = " " + Optionen->GetText(TreeValueNotValidTextId);
        try {
            switch (para.ValueType) {
            case ParaTypeHex:
                TreeMarkEditor(editor, caption, "");
                if (!TreeValueFitsBits(para, static_cast<uint32_t>(hexstring2long(text)))) {
                    TreeMarkEditor(editor, caption, bad);
                    break;
                }
                set.StoreParaValue(para.Address, &para, text, true);
                MarkChanged(para);
                stored = true;
                para.ShowValue(text);
                break;
            case ParaTypeString:
                TreeMarkEditor(editor, caption, "");
                // Names go into the set's file and the device as 1252 text:
                // characters it lacks are refused, naming them, and the
                // editor keeps what was typed.
                if (!TakeText(editor.Combo, text)) {
                    TreeMarkEditor(editor, caption, bad);
                    break;
                }
                if (TreeHasForbiddenCharacter(text)) {
                    TreeMarkEditor(editor, caption, " " + Optionen->GetText(TreeForbiddenCharactersTextId));
                    break;
                }
                // A curve's name and unit and the set's file name have room
                // for as many characters as their catalogue entry gives.
                if (para.Address < 0 && para.Mask > 0 && text.size() > para.Mask) {
                    TreeMarkEditor(editor, caption, " " + Optionen->GetText(TreeTextTooLongTextId) + IntToStr(para.Mask));
                    break;
                }
                set.StoreParaValue(para.Address, &para, text, true);
                MarkChanged(para);
                stored = true;
                para.ShowValue(text);
                if (para.Address == -7 && para.Node && para.Node->parent()
                    && para.Node->parent() != set.CurrentCurveNode) {
                    SetNodeText(para.Node->parent(), text);
                    if (set.CalibrationSet && set.CurveInFocus >= 1 && set.CurveInFocus <= set.CalibrationSet->Curves.Count())
                        set.CalibrationSet->Curves.Put(set.CurveInFocus - 1, text);
                    if (set.StoffPara) {
                        int index = -1;
                        set.StoffPara->Update(index);
                    }
                }
                break;
            default: {
                // A decimal value outside its catalogue range is stored all
                // the same: the label's warning says which end it passed.
                // A value of any type that does not fit the parameter's bits
                // is refused, never cut, and marked so in place of the range
                // warning: the device would get only a part of it.
                const bool decimal = para.ValueType == ParaTypeDez || para.ValueType == ParaTypeSignedDez;
                if (decimal)
                    editor.CheckValue();
                int value = 0;
                if (!editor.GetInt(value)) {
                    TreeMarkEditor(editor, caption, bad);
                    break;
                }
                if (!TreeValueFitsBits(para, value)) {
                    TreeMarkEditor(editor, caption, bad);
                    break;
                }
                set.StoreParaValue(para.Address, &para, IntToStr(value), true);
                MarkChanged(para);
                stored = true;
                para.ShowValue(IntToStr(value));
                chosen = value;
                break;
            }
            }
        } catch (const EConvertError&) {
            TreeMarkEditor(editor, caption, bad);
            chosen = -1;
        }
        TreeColourCombo(editor);
    }
    // A refused entry changed nothing to write: the buttons its typing
    // offered are taken back.
    if (typingOfferedWrite_ && !stored) {
        SetControlEnabled(DEviceSetupButton_Write2Device, writeDeviceBeforeTyping_);
        SetControlEnabled(DeviceSetupButton_Write2File, writeFileBeforeTyping_);
    }
    typingOfferedWrite_ = false;

    // A refused entry keeps its editor with the message: nothing changed
    // that its dependents would follow.
    if (para.DependentLists.empty() || !stored)
        return;
    // The value is taken now, before a click that ended the entry acts; the
    // branch is built anew once the event that ended the entry is done: the
    // box the user clicked or tabbed into is taking the focus now and goes
    // with the rebuild. The rebuild is left out when the branch shown or the
    // set has changed meanwhile.
    QPointer<QComboBox> edited(editor.Combo);
    QTreeWidgetItem* shown = ShownDeviceSetupNode;
    CParaSet* owner = CurrentParaSet;
    AfterThisEvent(DeviceSetupParaViewPage, [this, edited, shown, owner] {
        CParaSet* current = CurrentParaSet;
        if (!edited || !current || current != owner || ShownDeviceSetupNode != shown)
            return;
        if (CPara* changed = current->FindParaOfControl(edited, current->RootNode))
            RebuildShownBranch(*changed);
    });
    (void)chosen;
}

void CDeviceSetupPart::RebuildShownBranch(CPara& para)
{
    CParaSet& set = *CurrentParaSet;
    // The editor that has the keys keeps them through the rebuild: the one
    // the focus went to, else the one whose entry started it; a focus
    // outside the editors (the tree, a button) stays where it is.
    QWidget* focus = QApplication::focusWidget();
    const bool keysInEditors = !focus || DeviceSetupParaViewPage->isAncestorOf(focus);
    const CPara* focused = nullptr;
    for (QWidget* w = focus; w && !focused && keysInEditors; w = w->parentWidget())
        focused = set.FindParaOfControl(w, ShownDeviceSetupNode);
    if (!focused)
        focused = &para;
    const std::string focusName = focused->Name;
    const int focusAddress = focused->Address;
    PendingParaEditor = std::move(para.Editor);
    if (PendingParaEditor) {
        PendingParaEditor->Combo->hide();
        PendingParaEditor->Label->hide();
        TreePaintControl(PendingParaEditor->Combo, QPalette::Text, Qt::red);
    }
    RemoveParaEditorControls(DeviceSetupParaViewPage);
    FreeParaEditors(ShownDeviceSetupNode);
    QTreeWidgetItem* shown = SelectDeviceSetupNode(para.Node);
    ShownDeviceSetupNode = shown;
    if (!shown)
        return;
    // The groups built once keep their nodes: there the parameter's own
    // dependents follow its value.
    auto rebuildOwnChildren = [&para, &set] {
        int index = -1;
        std::string value = set.GetParaValue(para.Address, &para);
        para.GetValueText(value, index);
        para.HasChildren = para.RebuildChildren(index);
    };
    if (shown == set.IdentificationNode || shown == set.PortsNode || shown == set.ConditionsNode
        || shown == set.OffsetLinesNode || shown == set.DerivateNode) {
        rebuildOwnChildren();
    } else if (shown == set.CurrentCurveNode) {
        set.CurveInFocus = set.GetActiveCurve();
        set.AddGroupCurve();
        set.CurveInFocus = set.GetActiveCurve();
    } else if (shown == set.CalibrationNode) {
        set.RebuildCalibrationNode();
        set.CurveInFocus = -1;
    } else if (shown->parent() && NodePicture(shown->parent()) == CalibrationPicture) {
        const int index = TreeSiblingIndex(shown);
        set.RebuildCalibrationNode();
        set.CurveInFocus = index - set.SetParaNodeCount;
        shown = set.CalibrationNode->child(index);
        ShownDeviceSetupNode = shown;
        ExpandSetupBranch(shown);
    }
    int top = 5;
    BuildParaEditors(DeviceSetupParaViewPage, ShownDeviceSetupNode, 0, top, nullptr);
    CPara* again = keysInEditors ? set.FindParaByAddress(focusAddress, ShownDeviceSetupNode) : nullptr;
    if (again && again->Name == focusName && again->Editor && again->Editor->Combo->isEnabled())
        again->Editor->Combo->setFocus();
}

void CDeviceSetupPart::ShowSimulationOffer()
{
    // Offered on the curve page for the set of a device the open port
    // reaches.
    const bool simulation = CurrentParaSet && Simulation->Offered
                            && DeviceSetupViewPages->currentIndex() == TreeCurveViewPage && !CurrentParaSet->FromFile
                            && CurrentParaSet->Port && CurrentParaSet->Port->Connected;
    // A box without width shows nothing: it is hidden then.
    DeviceSetup_GroupBoxSimulation->resize(simulation ? 185 : 0, DeviceSetup_GroupBoxSimulation->height());
    DeviceSetup_GroupBoxSimulation->setVisible(simulation);
    if (CurrentParaSet)
        SetControlEnabled(DeviceSetup_SimulationButton, simulation);
}

void CDeviceSetupPart::DeviceSetupViewPagesChange(QObject*)
{
    // The reset button is shown while a set is chosen; set once, so that a
    // refresh hides nothing under the user's hand (a hidden button with the
    // focus would hand it on).
    const bool generator = DeviceSetupViewPages->currentIndex() == TreeCurveGeneratorPage;
    ShowSimulationOffer();
    Button_SensorReset->setVisible(CurrentParaSet != nullptr);
    DeviceSetup_ButtonPanel->setVisible(!generator);
    DeviceSetup_ProbeButtonsPanel->setVisible(generator);
    if (generator) {
        CurveGenerator->CurrentParaSet = CurrentParaSet;
        CurveGenerator->refresh_NewCurveControls(nullptr);
    }
    QTreeWidgetItem* selected = DeviceSetup_TreeView->currentItem();
    if (selected && NodePicture(selected) == CalibrationPicture)
        InfoLines({generator ? 5935 : 5864});
}
