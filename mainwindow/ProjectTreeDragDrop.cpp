// Drag and drop in the project tree: a field into another project file, a
// layer into an empty layer of another field, a project file into a linked
// folder; fields and layers of the device-data tree are always copied.
#include "mainwindow/ProjectTree.h"

#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "mainwindow/TreeNodes.h"
#include "modules/CControlBoxForm.h"
#include "modules/FolderHelpers.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/StepProgress.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "workspace/Workspace.h"

#include <QTreeWidget>

#include <algorithm>

namespace {

// A field that may be dragged: any but the open one.
bool IsDraggableField(const QTreeWidgetItem* node)
{
    return NodeKind(node) == TreeNodeKind::Field && NodeState(node) != TreeNodeState::Open;
}

bool IsProjectFileNode(const QTreeWidgetItem* node)
{
    return NodeKind(node) == TreeNodeKind::ProjectFile;
}

bool IsFolderNode(const QTreeWidgetItem* node)
{
    return NodeKind(node) == TreeNodeKind::Folder;
}

// A layer that holds values (shown or not) may be dragged onto an empty one.
bool IsDraggableLayer(const QTreeWidgetItem* node)
{
    return NodeKind(node) == TreeNodeKind::Layer && NodeState(node) != TreeNodeState::Empty;
}

bool IsEmptyLayer(const QTreeWidgetItem* node)
{
    return NodeKind(node) == TreeNodeKind::Layer && NodeState(node) == TreeNodeState::Empty;
}

// How long a dragged field hovers over a folder before it opens or closes (days).
constexpr double kHoverDays = 0.00001;

} // namespace

bool CProjectTreePart::DragOverNode(QTreeWidget* source, QTreeWidgetItem* target)
{
    if (!source || (source != tree_ && source != deviceTree_))
        return false;
    QTreeWidgetItem* s = SelectedNode(source);
    if (!s)
        return false;
    if (!target)
        return IsDraggableField(s) || IsProjectFileNode(s);

    if (IsFolderNode(target) && IsDraggableField(s)) {
        // Hovering a dragged field over a folder opens or closes it.
        const double now = Now();
        if (target == hoverNode_) {
            if (hoverStamp_ == 0) {
                hoverStamp_ = now;
            } else if (now - hoverStamp_ > kHoverDays) {
                hoverStamp_ = now;
                if (target->isExpanded())
                    CollapseFully(target);
                else
                    ExpandOneLevel(target);
                tree_->viewport()->update();
                ProcessMessages();
            }
        } else {
            hoverNode_ = target;
            hoverStamp_ = now;
        }
    } else if (!IsFolderNode(target) && !IsProjectFileNode(target)) {
        hoverNode_ = nullptr;
        hoverStamp_ = 0;
    }

    if (IsDraggableField(s) && IsProjectFileNode(target))
        return true;
    if (IsProjectFileNode(s) && IsFolderNode(target))
        return source == tree_;
    if (IsDraggableLayer(s) && IsEmptyLayer(target)) {
        const EmptyLayerSize* size = NodeEmptySize(target);
        if (!size || !LoadSelectedProjectFile(source) || !s->parent())
            return false;
        const int fieldIndex = NodeIndex(s->parent());
        CQelDatei* project = ws_.SelectedProjectFile();
        if (fieldIndex < 0 || fieldIndex >= static_cast<int>(project->Fields.size()))
            return false;
        const CMessfeld* field = project->Fields[static_cast<std::size_t>(fieldIndex)];
        return size->Columns >= field->Columns && size->Rows >= field->Rows;
    }
    return false;
}

void CProjectTreePart::DragRestedOn(QTreeWidget* source, QTreeWidgetItem* target)
{
    if (!source || (source != tree_ && source != deviceTree_) || !target || !IsFolderNode(target) || target->isExpanded())
        return;
    QTreeWidgetItem* s = SelectedNode(source);
    if (!s || !IsDraggableField(s))
        return;
    ExpandOneLevel(target);
    // Opened now: a hover that goes on from here does not close it at once.
    hoverNode_ = target;
    hoverStamp_ = Now();
    tree_->viewport()->update();
}

bool CProjectTreePart::QELFiles_TreeViewsDragOver(QTreeWidget* source, QPoint position)
{
    return DragOverNode(source, tree_->itemAt(position));
}

void CProjectTreePart::QELFiles_TreeViewsDragDrop(QTreeWidget* source, QPoint position)
{
    DropOnNode(source, tree_->itemAt(position));
}

void CProjectTreePart::DropOnNode(QTreeWidget* source, QTreeWidgetItem* target)
{
    if (!source || (source != tree_ && source != deviceTree_) || !target)
        return;
    QTreeWidgetItem* s = SelectedNode(source);
    if (!s)
        return;
    if (IsDraggableLayer(s) && IsEmptyLayer(target))
        DropLayer(source, s, target);
    else if (IsProjectFileNode(s) && IsFolderNode(target) && source == tree_)
        DropProjectFile(source, s, target);
    else if (IsDraggableField(s) && IsProjectFileNode(target))
        DropField(source, s, target);
}

void CProjectTreePart::DropLayer(QTreeWidget* source, QTreeWidgetItem* s, QTreeWidgetItem* t)
{
    if (!s->parent() || !t->parent() || !LoadSelectedProjectFile(source))
        return;
    CQelDatei* sourceProject = ws_.SelectedProjectFile();
    const int sourceFieldIndex = NodeIndex(s->parent());
    const int sourceLayerIndex = NodeIndex(s);
    if (sourceFieldIndex < 0 || sourceFieldIndex >= static_cast<int>(sourceProject->Fields.size()))
        return;
    CMessfeld* sourceField = sourceProject->Fields[static_cast<std::size_t>(sourceFieldIndex)];

    SelectNode(tree_, t);
    const bool targetLoaded = LoadSelectedProjectFile(tree_);
    CQelDatei* targetProject = ws_.SelectedProjectFile();
    SelectNode(source, s);
    LoadSelectedProjectFile(source);
    if (!targetLoaded || !targetProject)
        return;
    const int targetFieldIndex = NodeIndex(t->parent());
    const int targetLayerIndex = NodeIndex(t);
    if (targetFieldIndex < 0 || targetFieldIndex >= static_cast<int>(targetProject->Fields.size()))
        return;
    CMessfeld* targetField = targetProject->Fields[static_cast<std::size_t>(targetFieldIndex)];
    targetField->RoomTemperature = sourceField->RoomTemperature;
    targetField->SurfaceTemperature = sourceField->SurfaceTemperature;
    targetField->AirHumidity = sourceField->AirHumidity;
    targetField->Material = sourceField->Material;

    const bool bothExist = sourceLayerIndex >= 0 && sourceLayerIndex < static_cast<int>(sourceField->Layers.size())
                           && targetLayerIndex >= 0 && targetLayerIndex < static_cast<int>(targetField->Layers.size());
    if (bothExist) {
        const CLayer* from = sourceField->Layers[static_cast<std::size_t>(sourceLayerIndex)];
        CLayer* to = targetField->Layers[static_cast<std::size_t>(targetLayerIndex)];
        const std::size_t rows = from->Values.empty() ? 0 : from->Values[0].size();
        bool any = false;
        // Only cells the target has: the drag test keeps a smaller target
        // out, and a changed file must not let a drop write beyond it.
        for (std::size_t col = 0; col < from->Values.size() && col < to->Values.size(); ++col) {
            const std::size_t n = std::min({rows, from->Values[col].size(), to->Values[col].size()});
            for (std::size_t row = 0; row < n; ++row) {
                to->Values[col][row] = from->Values[col][row];
                any = any || IsDefinedValue(from->Values[col][row]);
            }
        }
        to->ColorProfile.FromText(from->ColorProfile.ToText());
        to->Quantity = from->Quantity;
        to->QuantityName = from->QuantityName;
        to->QuantityUnit = from->QuantityUnit;
        to->QuantityDescription = from->QuantityDescription;
        to->SensorHeadId = from->SensorHeadId;
        to->Reserved = from->Reserved;
        to->Material = from->Material;
        to->Time = from->Time;
        to->DerivedFrom = from->DerivedFrom;
        if (any)
            to->NoValue = false;
        // The working matrix is a copy of the current layer, and saving
        // stores it into that layer first: it takes up the dropped values
        // before the save, or a drop onto the current layer would be
        // written over with the old, empty copy.
        targetField->SelectLayer(-1);
    }
    // The file decides: a project that cannot be written over (not read
    // completely, old format, disk) goes back to what its file holds, and
    // the empty layer stays empty.
    if (!SaveProject(targetProject)) {
        ReloadFromFile(targetProject);
        return;
    }
    if (bothExist) {
        if (auto* own = dynamic_cast<CTreeNode*>(t))
            own->EmptySize.reset();
        SetNodeState(t, TreeNodeState::Plain);
        SetNodeText(t, targetField->Layers[static_cast<std::size_t>(targetLayerIndex)]->QuantityName);
    }
}

void CProjectTreePart::DropProjectFile(QTreeWidget* source, QTreeWidgetItem* s, QTreeWidgetItem* t)
{
    std::string sourcePath;
    if (const std::string* p = NodePath(s))
        sourcePath = *p;
    else if (CQelDatei* project = NodeProject(s))
        sourcePath = project->FileName;
    const std::string* folder = NodePath(t);
    if (sourcePath.empty() || !folder)
        return;
    const std::string destination = AddTrailingBackslash(*folder) + ExtractFileName(sourcePath);
    bool move = false;
    if (source == tree_) {
        if (!ControlBox)
            return;
        ControlBox->SetTitle(GetText(1739));
        ControlBox->ShowThreeButtons(GetText(1741), GetText(1742), GetText(1743));
        ControlBox->ShowText(GetText(1744));
        const int button = AskPrompt();
        if (button != 1 && button != 2)
            return;
        move = button == 2;
    }
    const bool sameFile = destination == sourcePath;
    const bool levelOne = s->parent() == Root();
    const bool copied = !sameFile && CopyFile(sourcePath, destination, true);
    if (!sameFile && !copied) {
        // A folder that cannot be written, a full disk or a file of that
        // name already there: said, and the dragged file stays where it is.
        TellNotWritten(destination, LastOSErrorText());
        return;
    }
    if (!copied && !levelOne)
        return;
    // A copy leaves the dragged node and its link as they are; only a move
    // takes the node, and with it its link, away, so that the level-1 nodes
    // keep standing for the linked paths one to one.
    if (move && !sameFile) {
        // The source goes first: where it cannot, the move is a copy, which
        // leaves the dragged node and its link as they are, and is said so.
        SetLastOSError(0);
        if (!DeleteFile(sourcePath)) {
            MessageBox(InterfaceText("Die Datei wurde kopiert, nicht verschoben: ihr Original lie\xDF sich nicht l\xF6schen.",
                                     "The file was copied, not moved: its original could not be deleted.")
                           + "\r\n" + sourcePath + "\r\n-> " + destination + "\r\n" + LastOSErrorText(),
                       GetText(1739), MsgButtons::Ok, MsgIcon::Warning);
            move = false;
        }
    }
    if (move) {
        if (levelOne && Optionen) {
            const int index = NodeIndex(s);
            if (index >= 0 && index < Optionen->ProjectFileList.Count()) {
                Optionen->ProjectFileList.Delete(index);
                Optionen->Save(false);
            }
        }
        DeleteNode(s);
        ProcessMessages();
    }
    UpdateProjectTreeNode();
}

void CProjectTreePart::DropField(QTreeWidget* source, QTreeWidgetItem* s, QTreeWidgetItem* t)
{
    if (!LoadSelectedProjectFile(source))
        return;
    CQelDatei* sourceProject = ws_.SelectedProjectFile();
    const int fieldIndex = NodeIndex(s);
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(sourceProject->Fields.size()))
        return;
    CMessfeld* sourceField = sourceProject->Fields[static_cast<std::size_t>(fieldIndex)];
    // Loading the target and the question may let nodes go.
    const WatchedNode dragged(*this, s);
    // Another node of the source's own file: the field goes into the project
    // already loaded, whose node would otherwise go (with the dragged node)
    // when the target's copy of the file were loaded.
    if (QTreeWidgetItem* sourceNode = ProjectNodeOf(s);
        source == tree_ && sourceNode && t != sourceNode && NodeNamesFile(t, sourceProject->FileName))
        t = sourceNode;
    SelectNode(tree_, t);
    if (!LoadSelectedProjectFile(tree_))
        return;
    CQelDatei* targetProject = ws_.SelectedProjectFile();

    bool move = false;
    if (source == tree_ && !sourceProject->Fields.empty()) {
        if (!ControlBox)
            return;
        const bool storableAs300 = sourceField->Layers.size() == 1 && sourceField->Flags == 0
                                   && (sourceField->Type == 0 || sourceField->Type == 2);
        const bool warn = sourceField->Version > 300 && targetProject->Version == 300 && !storableAs300;
        ControlBox->SetTitle(GetText(1739));
        ControlBox->SetThreeButtons(GetText(1741), GetText(1742), GetText(1743), true, sourceProject->Fields.size() > 1, true);
        ControlBox->ShowText((warn ? GetText(1757) + "\r\n\r\n" : std::string()) + GetText(1740));
        const int button = AskPrompt();
        if (button != 1 && button != 2)
            return;
        move = button == 2;
    }

    int readVersion = sourceField->Version;
    int finalVersion = sourceField->Version;
    if (sourceField->Version == 300 && targetProject->Version > 300) {
        readVersion = 300;
        finalVersion = 322;
    } else if (sourceField->Version > 300 && targetProject->Version == 300 && sourceField->Layers.size() == 1
               && sourceField->Flags == 0 && (sourceField->Type == 0 || sourceField->Type == 2)) {
        finalVersion = 300;
    }
    std::unique_ptr<CMessfeld> read;
    try {
        read = sourceField->CopyThroughText(readVersion);
    } catch (...) {
        // Nothing was added: the target's file stays as it was, and says why.
        TellNotWritten(targetProject->FileName, CaughtFailureReason());
        return;
    }
    read->Version = finalVersion;
    CMessfeld* copy = AddFieldToProject(targetProject, std::move(read));
    if (!copy)
        return;
    // The nodes follow the fields the file holds now, the copy among them.
    SyncFieldNodes(t, targetProject);
    SetNodeText(t, ExtractFileName(targetProject->FileName));

    if (move) {
        // The moved field must not stay open with views on a deleted field.
        ws_.CloseFieldOf(nullptr, sourceField);
        // The dragged field itself, whatever its name: the copy may bear it
        // as well (a drop into the own project), and so may another field.
        const auto at = std::find(sourceProject->Fields.begin(), sourceProject->Fields.end(), sourceField);
        bool deleted = false;
        if (at != sourceProject->Fields.end()) {
            // The deletion writes the source's file at once.
            const StepProgress step(SavingStepText(sourceProject->FileName));
            deleted = sourceProject->DeleteFieldAt(static_cast<std::size_t>(at - sourceProject->Fields.begin()));
        }
        if (deleted) {
            if (ws_.SelectedMessfeld() == sourceField)
                ws_.SelectField(nullptr);
            // A delete that took in what another program wrote meanwhile
            // leaves the nodes to follow the fields; otherwise the dragged
            // node goes.
            if (sourceProject->TookFromFile)
                FollowFileChanges(sourceProject);
            else if (dragged.Node())
                DeleteNode(dragged.Node());
        } else {
            // The copy is in place; the source keeps its field, and says why.
            ShowDeleteRefused(*sourceProject);
        }
    }
}
