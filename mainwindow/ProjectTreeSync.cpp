// The project tree and files another program changes: before a command
// acts on a loaded project whose file changed, the project takes in what
// the file holds now (a save does the same and applies its change to it);
// the field nodes then follow the fields by name, so that a node keeps
// standing for the field it showed, and an open field that left the project
// is closed with a word.
#include "mainwindow/ProjectTree.h"

#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "mainwindow/TreeNodes.h"
#include "mainwindow/TreeProgress.h"
#include "modules/TextLookup.h"
#include "platform/QuotedPiece.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MessagePulse.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "workspace/Workspace.h"

#include <QTreeWidget>

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace {

constexpr int kChangedFileCaptionTextId = 1007;
bool Holds(const OwningVector<CMessfeld>& fields, const CMessfeld* field)
{
    return field && std::find(fields.begin(), fields.end(), field) != fields.end();
}

// The nodes of tree (at its top levels and in its linked folders) that hold
// project, or with a null project every node that holds one.
std::vector<QTreeWidgetItem*> NodesHolding(QTreeWidget* tree, const CQelDatei* project)
{
    std::vector<QTreeWidgetItem*> holders;
    if (!tree)
        return holders;
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending.push_back(tree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        if (IsProjectNode(node)) {
            if (NodeProject(node) && (!project || NodeProject(node) == project))
                holders.push_back(node);
            if (NodeKind(node) == TreeNodeKind::ProjectFile)
                continue;
        }
        for (int c = 0; c < node->childCount(); ++c)
            pending.push_back(node->child(c));
    }
    return holders;
}

} // namespace

std::string CProjectTreePart::DiskRefusalText(const CQelDatei& project)
{
    return project.RefusalText();
}

void CProjectTreePart::TellFieldGone(const std::string& name, const std::string& file) const
{
    MessageBox(InterfaceText("Das Messfeld \"", "The field \"") + QuotedPiece(name)
                   + InterfaceText("\" ist nicht mehr in der Projektdatei; ein anderes Programm hat sie ge\xE4ndert. Es wurde nichts ausgef\xFChrt:",
                             "\" is no longer in the project file; another program changed it. Nothing was done:")
                   + "\r\n" + file,
               GetText(kChangedFileCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
}

CProjectTreePart::WatchedNode::WatchedNode(CProjectTreePart& part, QTreeWidgetItem* node)
    : part_(part), node_(node)
{
    part_.watches_.push_back(this);
}

CProjectTreePart::WatchedNode::~WatchedNode()
{
    std::erase(part_.watches_, this);
}

void CProjectTreePart::FollowLayers(QTreeWidgetItem* fieldNode, CMessfeld* field)
{
    if (!fieldNode || !field)
        return;
    const std::size_t expected = field->Version < 320 ? 0 : field->Layers.size();
    // The nodes that show the field's first layers in their order stay (with
    // what they show of the open layer); the others go, through the part,
    // so that nothing keeps a node that went.
    std::size_t kept = 0;
    while (kept < expected && static_cast<int>(kept) < fieldNode->childCount()
           && GetNodeText(fieldNode->child(static_cast<int>(kept))) == field->Layers[kept]->QuantityName)
        ++kept;
    while (fieldNode->childCount() > static_cast<int>(kept))
        DeleteNode(fieldNode->child(fieldNode->childCount() - 1));
    for (std::size_t i = kept; i < expected; ++i) {
        const CLayer* layer = field->Layers[i];
        CTreeNode* layerNode = AddTreeNode(fieldNode->treeWidget(), fieldNode, layer->QuantityName, TreeNodeKind::Layer,
                                           layer->NoValue ? TreeNodeState::Empty : TreeNodeState::Plain);
        if (layer->NoValue)
            layerNode->EmptySize = std::make_unique<EmptyLayerSize>(EmptyLayerSize{
                static_cast<int>(layer->Values.size()),
                layer->Values.empty() ? 0 : static_cast<int>(layer->Values[0].size())});
    }
}

void CProjectTreePart::SyncFieldNodes(QTreeWidgetItem* projectNode, CQelDatei* project,
                                      const std::vector<std::string>* listedAs)
{
    QTreeWidget* tree = projectNode->treeWidget();
    // The selected node reads as null once it went with its field.
    WatchedNode selected(*this, tree ? SelectedNode(tree) : nullptr);
    // The tree measures its rows once for all the nodes changed here.
    const TreeChangeBatch batch(tree);
    // Each field takes the first node not yet taken that shows its name (or
    // the name the listing gave it): the nodes of each caption in their
    // order, looked up by the caption.
    const std::size_t count = project->Fields.size();
    std::unordered_map<std::string, std::deque<int>> byCaption;
    for (int c = 0; c < projectNode->childCount(); ++c)
        byCaption[GetNodeText(projectNode->child(c))].push_back(c);
    std::vector<QTreeWidgetItem*> nodes(count, nullptr);
    std::vector<bool> taken(static_cast<std::size_t>(projectNode->childCount()), false);
    auto take = [&](std::size_t f, const std::string& caption) {
        const auto named = byCaption.find(caption);
        if (nodes[f] || named == byCaption.end())
            return;
        while (!named->second.empty() && taken[static_cast<std::size_t>(named->second.front())])
            named->second.pop_front();
        if (named->second.empty())
            return;
        const int c = named->second.front();
        named->second.pop_front();
        taken[static_cast<std::size_t>(c)] = true;
        nodes[f] = projectNode->child(c);
    };
    for (std::size_t f = 0; f < count; ++f)
        take(f, project->Fields[f]->Name);
    if (listedAs)
        for (std::size_t f = 0; f < count && f < listedAs->size(); ++f)
            take(f, (*listedAs)[f]);
    std::vector<QTreeWidgetItem*> gone;
    for (int c = 0; c < projectNode->childCount(); ++c)
        if (!taken[static_cast<std::size_t>(c)])
            gone.push_back(projectNode->child(c));
    for (QTreeWidgetItem* node : gone)
        DeleteNode(node);
    for (std::size_t f = 0; f < count; ++f) {
        PulseProgress(f, count); // many fields take a while: the window answers meanwhile
        CMessfeld* field = project->Fields[f];
        QTreeWidgetItem*& node = nodes[f];
        if (!node) {
            // In its place among the nodes that stay, which keep theirs: a
            // node the user works on (its caption in the editor) stays the
            // same node, in the same place, where the fields kept their order.
            node = AddTreeNode(tree, projectNode, field->Name, TreeNodeKind::Field, FieldState(field->Consistent),
                               std::min(static_cast<int>(f), projectNode->childCount()));
        } else if (GetNodeText(node) != field->Name) {
            SetNodeText(node, field->Name);
        }
        // A selected layer node that goes leaves its field node selected.
        const bool selectedBelow = selected.Node() && selected.Node() != node && IsInSubtree(node, selected.Node());
        FollowLayers(node, field);
        if (selectedBelow && !selected.Node())
            selected.Watch(node);
        if (NodeState(node) != TreeNodeState::Open)
            SetNodeState(node, FieldState(field->Consistent));
    }
    // The nodes in the order of the fields; put in order only where the
    // file holds its fields in another order now, all at once.
    bool inOrder = projectNode->childCount() == static_cast<int>(count);
    for (std::size_t f = 0; inOrder && f < count; ++f)
        inOrder = projectNode->child(static_cast<int>(f)) == nodes[f];
    if (!inOrder) {
        std::vector<bool> expanded;
        for (QTreeWidgetItem* node : nodes)
            expanded.push_back(node->isExpanded());
        const QList<QTreeWidgetItem*> unordered = projectNode->takeChildren();
        projectNode->addChildren(QList<QTreeWidgetItem*>(nodes.begin(), nodes.end()));
        for (std::size_t f = 0; f < count; ++f)
            nodes[f]->setExpanded(expanded[f]);
    }
    if (tree && selected.Node() && SelectedNode(tree) != selected.Node())
        SelectNode(tree, selected.Node());
}

std::string CProjectTreePart::DiscardedChangesText(const CQelDatei& project, const std::string& except)
{
    std::string names;
    for (const std::string& name : project.DiscardedChanges)
        if (name != except)
            names += "\r\n\"" + QuotedPiece(name) + "\"";
    if (names.empty())
        return {};
    return InterfaceText("Ein anderes Programm hat Messfelder der Projektdatei ge\xE4ndert, an denen Sie nicht "
                           "gespeicherte \xC4nderungen hatten; es gilt, was die Datei enth\xE4lt:",
                           "Another program changed fields of the project file that you had changed without "
                           "saving; what the file holds stands:")
           + "\r\n" + project.FileName + names;
}

void CProjectTreePart::FollowFileChanges(CQelDatei* project, bool told)
{
    if (!project->TookFromFile)
        return;
    project->TookFromFile = false;
    // The open field left the project (another program changed it or took
    // it out): it is closed, and the user is told why.
    if (CMessfeld* open = ws_.CurrentMessfeld(); Holds(project->Retired, open)) {
        const std::string name = open->Name;
        ws_.CloseFieldOf(nullptr, open);
        if (!told)
            MessageBox(InterfaceText("Ein anderes Programm hat das ge\xF6" "ffnete Messfeld \"", "Another program changed the open field \"")
                       + QuotedPiece(name)
                       + InterfaceText("\" in seiner Projektdatei ge\xE4ndert oder entfernt; es wurde geschlossen:",
                                 "\" in its project file or took it out; it was closed:")
                       + "\r\n" + project->FileName,
                   GetText(kChangedFileCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
    }
    if (Holds(project->Retired, ws_.SelectedMessfeld()))
        ws_.SelectField(nullptr);
    // Changes made here and not yet saved, to fields the other program
    // changed as well: the file's fields stand, and the user learns which.
    if (const std::string text = told ? std::string() : DiscardedChangesText(*project, {}); !text.empty())
        MessageBox(text, GetText(kChangedFileCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
    project->DiscardedChanges.clear();
    for (QTreeWidget* tree : {tree_, deviceTree_})
        for (QTreeWidgetItem* node : NodesHolding(tree, project))
            SyncFieldNodes(node, project);
}

void CProjectTreePart::FollowOwnSave(const CQelDatei* project)
{
    // Another copy of the file just written, loaded in the other view (the
    // device-data view beside the project tree) or elsewhere in this tree,
    // takes in what this program wrote, before its user chooses from what
    // it showed: the change is the program's own, no other program's.
    std::vector<CQelDatei*> copies;
    for (QTreeWidget* tree : {tree_, deviceTree_})
        for (QTreeWidgetItem* node : NodesHolding(tree, nullptr))
            if (CQelDatei* other = NodeProject(node); other != project && other->FileName == project->FileName
                                                      && std::find(copies.begin(), copies.end(), other) == copies.end())
                copies.push_back(other);
    for (CQelDatei* other : copies)
        TakeInFileChanges(other);
}

void CProjectTreePart::TakeInFileChanges(CQelDatei* project)
{
    if (!project || !project->ChangedOnDisk())
        return;
    bool refreshed;
    {
        // The file is read whole again: the status line shows how far.
        const StepProgress step(ReadingStepText(project->FileName));
        refreshed = project->Refresh();
    }
    if (!refreshed) {
        // Gone or no longer readable: the project stays as it was read, and
        // a save of it says why it writes nothing.
        return;
    }
    FollowFileChanges(project);
}

bool CProjectTreePart::RecheckChoice(QTreeWidget* tree)
{
    // Only a file that changed since the choice was prepared needs it
    // prepared again (the nodes follow the file, the field is looked up by
    // its node).
    CQelDatei* project = ws_.SelectedProjectFile();
    if (!tree || !SelectedNode(tree) || !project || !project->ChangedOnDisk())
        return true;
    if (!LoadSelectedProjectFile(tree))
        return false;
    if (CQelDatei* now = ws_.SelectedProjectFile(); now && !ws_.SelectedNodePath().empty()) {
        const std::size_t index = static_cast<std::size_t>(ws_.SelectedNodePath().back());
        if (index >= now->Fields.size())
            return false;
        ws_.SelectField(now->Fields[index]);
    }
    return true;
}

void CProjectTreePart::RunOnChosenField(const std::function<void()>& command)
{
    if (RecheckChoice(ChoiceTree()))
        command();
}

void CProjectTreePart::RelistUnloadedNodesOf(const std::string& path)
{
    // A node not loaded lists the fields the file held when it was listed,
    // so it lists them again from what this program wrote.
    for (QTreeWidgetItem* node : ProjectFileNodes()) {
        if (NodeState(node) == TreeNodeState::Loaded || !NodeNamesFile(node, path) || !NodePath(node))
            continue;
        std::vector<std::string> names;
        if (!PeekFieldNames(*NodePath(node), node->parent() != Root(), names))
            continue;
        while (node->childCount() > 0)
            DeleteNode(node->child(node->childCount() - 1));
        for (const std::string& name : names)
            AddTreeNode(tree_, node, name, TreeNodeKind::Field);
    }
}
