// The project tree: filling it from the linked paths without parsing field
// blocks, loading a project file on first use, linking and unlinking, the
// mouse and opening a field.
#include "mainwindow/ProjectTree.h"

#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "mainwindow/TreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/ErrorTexts.h"
#include "modules/FolderHelpers.h"
#include "modules/TextLookup.h"
#include "platform/QuotedPiece.h"
#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/DragAssist.h"
#include "platform/FileIO.h"
#include "platform/FileStamp.h"
#include "platform/Files.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/TreeKeys.h"
#include "platform/WidgetText.h"
#include "workspace/Workspace.h"
#include "views/FormatMessfeldForm.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// Captions of the new-project/remove button.
constexpr int kNewProjectTextId = 1711;
constexpr int kRemoveTextId = 1705;
// A file whose structure or numbers do not read is no project file.
constexpr int kNoValidFileTextId = 1246;
// The caption of a word about a file another program changed.
constexpr int kGoneFileCaptionTextId = 1007;
constexpr int kConvertError = 10048;

std::string WithoutTrailingDelimiter(std::string path)
{
    while (path.size() > 1 && path.back() == kPathDelimiter)
        path.pop_back();
    return path;
}

// The first maxLines lines of a file (a line ends at CR LF, LF or CR; a last
// line without an end counts). False when the file cannot be read.
bool ReadFirstLines(const std::string& path, int maxLines, std::vector<std::string>& lines)
{
    lines.clear();
    // Only a regular file (a named pipe under a project's name would block
    // the start); the head lines of a project are short, so a damaged file
    // without line breaks is not read on for gigabytes.
    constexpr size_t kLongestHead = size_t(64) << 20;
    std::string head;
    if (!ReadFileHead(path, head, kLongestHead, static_cast<size_t>(maxLines)))
        return false;
    std::string current;
    bool pendingCr = false;
    for (size_t i = 0; i < head.size() && static_cast<int>(lines.size()) < maxLines; ++i) {
        const char c = head[i];
        if (pendingCr) {
            pendingCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            pendingCr = c == '\r';
        } else {
            current += c;
        }
    }
    if (static_cast<int>(lines.size()) < maxLines && !current.empty())
        lines.push_back(current);
    return true;
}

// Field names from the even items of an index line.
std::vector<std::string> IndexNames(const std::string& indexLine)
{
    TStringList items;
    SplitString(indexLine, '|', items);
    std::vector<std::string> names;
    for (int i = 0; i < items.Count(); i += 2)
        names.push_back(items[i]);
    return names;
}

// For each field read from project, the name the file's index gives it (what
// a listing of the file not loaded shows), by its place in the file: fields
// that could not be read keep theirs. Empty when the file changed since it
// was read or its index does not list the fields read.
std::vector<std::string> IndexNamesOfFieldsRead(const CQelDatei& project, const std::string& path, bool inFolder)
{
    std::vector<std::string> index;
    if (project.ChangedOnDisk() || !CProjectTreePart::PeekFieldNames(path, inFolder, index))
        return {};
    auto unread = [&project](long long place) {
        return std::any_of(project.UnreadFields.begin(), project.UnreadFields.end(),
                           [place](const auto& range) { return range.first <= place && place <= range.second; });
    };
    std::vector<std::string> names;
    long long place = 1; // counted from 1, as the unread fields are
    for (std::size_t f = 0; f < project.Fields.size(); ++f, ++place) {
        while (unread(place))
            ++place;
        if (place > static_cast<long long>(index.size()))
            return {};
        names.push_back(index[static_cast<std::size_t>(place - 1)]);
    }
    return names;
}

// Whether the entry name of folder is a file of the folder: a link counts
// only where it leads to a file inside the folder. A folder handed over by
// someone else may hold links to files elsewhere (the user's own, private
// ones), which are neither listed nor read nor written through it.
bool InsideFolder(const std::string& folder, const std::string& name)
{
    const std::string full = AddTrailingBackslash(folder) + name;
    if (!IsSymbolicLink(full))
        return true;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::canonical(NativePath(folder), error);
    if (error)
        return false;
    const std::filesystem::path target = std::filesystem::canonical(NativePath(full), error);
    if (error)
        return false;
    auto t = target.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++t)
        if (t == target.end() || *t != *b)
            return false;
    return t != target.end();
}

// The project files of a folder, by name.
std::vector<std::string> ProjectFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    TSearchRec rec;
    if (FindFirst(AddTrailingBackslash(folder) + "*.qel", faHidden, rec) == 0) {
        do {
            if (!(rec.Attr & faDirectory) && InsideFolder(folder, rec.Name))
                names.push_back(rec.Name);
        } while (FindNext(rec) == 0);
    }
    FindClose(rec);
    return names;
}

// Whether two paths name the same file, also through another spelling or a link.
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(NativePath(a), NativePath(b), error) && !error;
}

std::string InParentheses(const std::string& text)
{
    return "(" + text + ")";
}

// Where the chooser for adding project files starts: the folder of the
// project file the user linked last, while it is there, else the project
// folder. The links are stored with the settings, so this holds after the
// program started again.
std::string LinkFileStartFolder(const COptionen& options)
{
    for (int i = options.ProjectFileList.Count() - 1; i >= 0; --i) {
        const std::string& linked = options.ProjectFileList[i];
        if (linked.empty() || DirectoryExists(linked))
            continue;
        const std::string folder = ExtractFilePath(linked);
        if (!folder.empty() && DirectoryExists(folder))
            return folder;
    }
    return options.ProjectPath;
}

} // namespace

CProjectTreePart::CProjectTreePart(QTreeWidget* tree, QPushButton* linkFile, QPushButton* linkFolder,
                                   QPushButton* unlinkOrNew, QPushButton* closeAllNodes, CWorkspace& workspace,
                                   const TStringList& fieldKinds, CTreeHost& host)
    : tree_(tree), linkFile_(linkFile), linkFolder_(linkFolder), unlinkOrNew_(unlinkOrNew),
      closeAllNodes_(closeAllNodes), ws_(workspace), fieldKinds_(fieldKinds), host_(host)
{
    WaitForPrompt = [] { return ControlBox ? ControlBox->WaitForResult() : 0; };
    RunFormatDialog = [](TFormatMessfeldForm& form) { form.exec(); };
    PrepareFileTree(tree_);
    tree_->viewport()->installEventFilter(this);
    // After the drop handling above, which it leaves every event to.
    new CDragAssist(tree_, [this](QObject* source, QPoint at) {
        DragRestedOn(qobject_cast<QTreeWidget*>(source), tree_->itemAt(at));
    });
    FollowTreeKeys(tree_, {[this](QPoint at) { QELFiles_TreeViewMouseDown(Qt::LeftButton, at); },
                           [this](QPoint) { QELFiles_TreeViewDblClick(); },
                           [this](QPoint at) { QELFiles_TreeViewMouseDown(Qt::RightButton, at); }});
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setDefaultDropAction(Qt::CopyAction);
    InstallNameEditor(tree_);
    BuildMenus();
    if (linkFile_)
        QObject::connect(linkFile_, &QPushButton::clicked, this, [this] { Button_LinkFileClick(); });
    if (linkFolder_)
        QObject::connect(linkFolder_, &QPushButton::clicked, this, [this] { Button_LinkFolderClick(); });
    if (unlinkOrNew_)
        QObject::connect(unlinkOrNew_, &QPushButton::clicked, this, [this] { Button_UnlinkOrNewFileOrFolderClick(); });
    if (closeAllNodes_)
        QObject::connect(closeAllNodes_, &QPushButton::clicked, this, [this] { Button_CloseAllNodesClick(); });
    // The new-project/remove button names what a click on it does, for the
    // selection as it stands: changed by the mouse, the keys or a rebuild.
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { FollowSelection(); });
    // Whoever closes the open field, its node shows it closed (a node of
    // the device-data tree is that tree's own).
    subscription_ = ws_.Subscribe([this](const CWorkspace::Event& event) {
        if (event.What == CWorkspace::Change::CurrentField && event.Node
            && !(deviceTree_ && event.Node->treeWidget() == deviceTree_))
            ShowFieldNodeClosed(event.Node, event.Field);
    });
}

CProjectTreePart::~CProjectTreePart()
{
    ws_.Unsubscribe(subscription_);
}

void CProjectTreePart::BuildMenus()
{
    auto entry = [](QMenu* menu, const char* name, int textId) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(name);
        SetTag(action, textId);
        SetCaption(action, GetText(textId));
        return action;
    };
    MessfeldMenue = new QMenu(tree_);
    MessfeldMenue->setObjectName("MessfeldMenue");
    MMFD_Oeffnen = entry(MessfeldMenue, "MMFD_Oeffnen", 2103);
    MMFD_Formatieren = entry(MessfeldMenue, "MMFD_Formatieren", 2106);
    MMFD_Eigenschaften = entry(MessfeldMenue, "MMFD_Eigenschaften", 2102);
    MMFD_Eigenschaften->setVisible(false);
    MMFD_Eigenschaften->setEnabled(false);
    MMFD_Umbenennen = entry(MessfeldMenue, "MMFD_Umbenennen", 2104);
    MMFD_Loeschen = entry(MessfeldMenue, "MMFD_Loeschen", 2100);
    ProjectMenue = new QMenu(tree_);
    ProjectMenue->setObjectName("ProjectMenue");
    PRJ_New = entry(ProjectMenue, "PRJ_New", 2131);
    PRJ_aus_Terminal = entry(ProjectMenue, "PRJ_aus_Terminal", 2133);
    PRJ_Rename = entry(ProjectMenue, "PRJ_Rename", 2132);
    PRJ_Clear = entry(ProjectMenue, "PRJ_Clear", 2130);
    ProjectMenue->addSeparator();
    PRJ_emptyMF = entry(ProjectMenue, "PRJ_emptyMF", 2134);
    PRJ_emptyMF->setVisible(fieldKinds_.Count() > 0);
    PRJ_joinMFs = entry(ProjectMenue, "PRJ_joinMFs", 2135);

    // Another program may change the file while the menu is up: each
    // command acts on the field of the chosen node as the file holds it now.
    QObject::connect(MMFD_Oeffnen, &QAction::triggered, this,
                     [this] { RunOnChosenField([this] { MMFD_OeffnenClick(MMFD_Oeffnen); }); });
    QObject::connect(MMFD_Formatieren, &QAction::triggered, this,
                     [this] { RunOnChosenField([this] { MMFD_FormatierenClick(MMFD_Formatieren); }); });
    QObject::connect(MMFD_Eigenschaften, &QAction::triggered, this,
                     [this] { RunOnChosenField([this] { MMFD_EigenschaftenClick(); }); });
    QObject::connect(MMFD_Umbenennen, &QAction::triggered, this,
                     [this] { RunOnChosenField([this] { MMFD_UmbenennenClick(); }); });
    QObject::connect(MMFD_Loeschen, &QAction::triggered, this, [this] { MMFD_LoeschenClick(); });
    QObject::connect(PRJ_New, &QAction::triggered, this, [this] { PRJ_NewClick(); });
    QObject::connect(PRJ_aus_Terminal, &QAction::triggered, this, [this] { PRJ_aus_TerminalClick(); });
    QObject::connect(PRJ_Rename, &QAction::triggered, this, [this] { PRJ_RenameClick(); });
    QObject::connect(PRJ_Clear, &QAction::triggered, this, [this] { PRJ_ClearClick(); });
    QObject::connect(PRJ_emptyMF, &QAction::triggered, this, [this] { PRJ_emptyMFClick(); });
    QObject::connect(PRJ_joinMFs, &QAction::triggered, this, [this] { PRJ_JoinMFClick(); });
}

int CProjectTreePart::Mode() const
{
    return host_.WindowMode();
}

void CProjectTreePart::Vuz(const std::string& line) const
{
    host_.Vuz(line);
}

void CProjectTreePart::ProcessMessages() const
{
    if (Application)
        Application->ProcessMessages();
}

int CProjectTreePart::AskPrompt()
{
    return WaitForPrompt ? WaitForPrompt() : 0;
}

void CProjectTreePart::FollowSelection()
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    SetUnlinkButton(!node || node == Root() ? kNewProjectTextId : kRemoveTextId);
}

void CProjectTreePart::SetUnlinkButton(int textId)
{
    if (!unlinkOrNew_)
        return;
    SetTag(unlinkOrNew_, textId);
    SetCaption(unlinkOrNew_, GetText(textId));
}

QTreeWidgetItem* CProjectTreePart::Root() const
{
    return tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
}

void CProjectTreePart::SetRootCaption()
{
    const int links = Optionen ? Optionen->ProjectFileList.Count() : 0;
    if (QTreeWidgetItem* root = Root())
        SetNodeText(root, IntToStr(links) + " " + GetText(1708));
}

// --- rules

std::string CProjectTreePart::LinkCaption(const std::string& path)
{
    const std::string p = WithoutTrailingDelimiter(path);
    // A path directly below the file system's root keeps its full text; a
    // deeper one shows its last part.
    const std::size_t slash = p.size() > 1 ? p.find_last_of(kPathDelimiter, p.size() - 2) : std::string::npos;
    if (slash != std::string::npos && slash >= 1)
        return p.substr(slash + 1);
    return p;
}

std::string CProjectTreePart::FolderCaption(const std::string& linkCaption, bool holdsProjectFiles)
{
    std::string caption = linkCaption;
    if (caption.empty() || caption[0] != kPathDelimiter)
        caption = std::string("..") + kPathDelimiter + caption;
    return holdsProjectFiles ? caption : InParentheses(caption);
}

bool CProjectTreePart::IsProjectFile(const std::string& path)
{
    return path.size() >= 4 && UpperCase1252(path.substr(path.size() - 4)) == ".QEL" && FileExists(path);
}

bool CProjectTreePart::PeekFieldNames(const std::string& path, bool inFolder, std::vector<std::string>& names)
{
    names.clear();
    std::vector<std::string> lines;
    if (inFolder) {
        ReadFirstLines(path, 2, lines);
        const std::string index = lines.size() >= 2 ? lines[1] : std::string();
        TStringList items;
        SplitString(index, '|', items);
        if (items.Count() < 2)
            return false;
        names = IndexNames(index);
        return true;
    }
    if (!ReadFirstLines(path, 3, lines) || lines.size() < 3)
        return false;
    TStringList first;
    SplitString(lines[0], ' ', first);
    const int version = first.Count() > 0 ? StrToIntDef(first[0], -1) : -1;
    if (version >= 300) {
        names = IndexNames(lines[1]);
    } else {
        for (int i = 0; i < version; ++i)
            names.push_back("MF(version250)");
    }
    return true;
}

std::string CProjectTreePart::NewProjectPath(const std::string& folder)
{
    // A name is taken by whatever stands there: a file, a folder, or a link
    // that points nowhere (writing there would replace the link).
    auto taken = [](const std::string& path) {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::symlink_status(NativePath(path), error));
    };
    const std::string base = AddTrailingBackslash(folder) + GetText(1714);
    if (!taken(base + ".qel"))
        return base + ".qel";
    for (int n = 1; n <= 1000; ++n) {
        const std::string candidate = base + IntToStr(n) + ".qel";
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

// --- filling

void CProjectTreePart::AddFieldNodes(QTreeWidgetItem* node, const std::vector<std::string>& names, std::size_t from)
{
    QList<QTreeWidgetItem*> children;
    for (std::size_t i = from; i < names.size(); ++i)
        children.append(new CTreeNode(TreeNodeKind::Field, names[i]));
    node->addChildren(children);
}

void CProjectTreePart::AddProjectFileNode(QTreeWidgetItem* parent, const std::string& path,
                                          const std::string& caption, bool inFolder, QTreeWidgetItem* into)
{
    std::vector<std::string> names;
    const bool shows = PeekFieldNames(path, inFolder, names);
    QTreeWidgetItem* node = into;
    if (!node)
        node = AddTreeNode(tree_, parent, "", TreeNodeKind::ProjectFile);
    SetNodeText(node, shows ? caption : InParentheses(caption));
    if (auto* own = dynamic_cast<CTreeNode*>(node)) {
        own->HasPath = true;
        own->Path = path;
    }
    AddFieldNodes(node, names, 0);
}

void CProjectTreePart::AddLinkedPath(const std::string& linkedPath, QTreeWidgetItem* into)
{
    const std::string path = WithoutTrailingDelimiter(linkedPath);
    const std::string caption = LinkCaption(path);
    QTreeWidgetItem* root = Root();
    if (IsProjectFile(path)) {
        AddProjectFileNode(root, path, caption, into && NodeLevel(into) > 1, into);
    } else if (DirectoryExists(path)) {
        const std::vector<std::string> files = ProjectFilesIn(path);
        QTreeWidgetItem* node = into ? into : AddTreeNode(tree_, root, "", TreeNodeKind::Folder);
        SetNodeText(node, FolderCaption(caption, !files.empty()));
        if (auto* own = dynamic_cast<CTreeNode*>(node)) {
            own->HasPath = true;
            own->Path = path;
        }
        for (const std::string& name : files)
            AddProjectFileNode(node, AddTrailingBackslash(path) + name, name, true);
    } else if (!into) {
        AddTreeNode(tree_, root, InParentheses(linkedPath), TreeNodeKind::MissingLink);
    }
}

void CProjectTreePart::FillProjectTree(QTreeWidgetItem* node)
{
    QTreeWidgetItem* selected = SelectedNode(tree_);
    const TreeNodeKind kind = NodeKind(selected);
    const bool listsPaths = kind == TreeNodeKind::Folder || kind == TreeNodeKind::ProjectFile;
    if (node && node == selected && listsPaths && NodePath(node)) {
        AddLinkedPath(*NodePath(node), node);
        ExpandOneLevel(node);
        return;
    }
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        BeforeRelease(tree_->topLevelItem(i));
    tree_->clear();
    QTreeWidgetItem* root = AddTreeNode(tree_, nullptr, "", TreeNodeKind::Root);
    SetRootCaption();
    if (Optionen) {
        for (int i = 0; i < Optionen->ProjectFileList.Count(); ++i)
            AddLinkedPath(Optionen->ProjectFileList[i], nullptr);
    }
    tree_->setRootIsDecorated(false);
    ExpandOneLevel(root);
    // A rebuild leaves nothing selected.
    FollowSelection();
}

bool CProjectTreePart::UpdateProjectTreeNode(QTreeWidgetItem* node, const TStringList* paths)
{
    if (!node) {
        node = Root();
        if (!node)
            return false;
        SetRootCaption();
    }
    if (!paths) {
        if (!Optionen)
            return false;
        paths = &Optionen->ProjectFileList;
    }
    bool handled = false;
    for (int p = 0; p < paths->Count(); ++p) {
        const std::string path = WithoutTrailingDelimiter((*paths)[p]);
        const std::string caption = LinkCaption(path);
        const bool projectFile = IsProjectFile(path);
        bool matched = false;
        for (int i = 0; i < node->childCount() && !matched; ++i) {
            QTreeWidgetItem* child = node->child(i);
            const TreeNodeKind kind = NodeKind(child);
            const bool loaded = NodeState(child) == TreeNodeState::Loaded;
            const std::string* childPath = NodePath(child);
            if (kind == TreeNodeKind::Folder && childPath && *childPath == path && DirectoryExists(path)) {
                matched = true;
                const std::vector<std::string> files = ProjectFilesIn(path);
                // The folder keeps the caption of its kind; the parentheses
                // follow its content.
                SetNodeText(child, FolderCaption(caption, !files.empty()));
                if (!files.empty()) {
                    TStringList fullPaths;
                    for (const std::string& name : files)
                        fullPaths.Add(AddTrailingBackslash(path) + name);
                    UpdateProjectTreeNode(child, &fullPaths);
                }
            } else if (projectFile && kind == TreeNodeKind::ProjectFile && !loaded && childPath && *childPath == path) {
                matched = true;
                std::vector<std::string> lines;
                ReadFirstLines(path, 4, lines);
                if (lines.size() > 3)
                    AddFieldNodes(child, IndexNames(lines[1]), static_cast<std::size_t>(child->childCount()));
            } else if (projectFile && kind == TreeNodeKind::ProjectFile && loaded && NodeProject(child)
                       && NodeProject(child)->FileName == path) {
                matched = true;
                // A loaded project shows the fields added since its nodes
                // were made, in memory or in its file (by another program,
                // or by a recording's save into it).
                CQelDatei* project = NodeProject(child);
                TakeInFileChanges(project);
                for (std::size_t f = static_cast<std::size_t>(child->childCount()); f < project->Fields.size(); ++f)
                    AddFieldNode(child, project->Fields[f]);
                child->setExpanded(true);
            }
        }
        if (!matched && projectFile) {
            matched = true;
            std::vector<std::string> lines;
            ReadFirstLines(path, 3, lines);
            const std::string shown = lines.size() < 3 ? InParentheses(caption) : caption;
            // A linked file that was missing when the tree was built shows in
            // the node of its link: the level-1 nodes stay one per link, in
            // the order of the links, which unlinking relies on.
            QTreeWidgetItem* missing = node == Root() && Optionen && paths == &Optionen->ProjectFileList
                                               && p < node->childCount()
                                               && NodeKind(node->child(p)) == TreeNodeKind::MissingLink
                                           ? node->child(p)
                                           : nullptr;
            if (missing) {
                SetNodeKind(missing, TreeNodeKind::ProjectFile);
                SetNodeText(missing, shown);
            }
            QTreeWidgetItem* added = missing ? missing : AddTreeNode(tree_, node, shown, TreeNodeKind::ProjectFile);
            auto* own = dynamic_cast<CTreeNode*>(added);
            if (!own)
                continue;
            own->HasPath = true;
            own->Path = path;
            if (lines.size() >= 3)
                AddFieldNodes(added, IndexNames(lines[1]), 0);
        }
        handled = handled || matched;
    }
    return handled;
}

QTreeWidgetItem* CProjectTreePart::AddFieldNode(QTreeWidgetItem* projectNode, CMessfeld* field)
{
    CTreeNode* node = AddTreeNode(tree_, projectNode, field->Name, TreeNodeKind::Field, FieldState(field->Consistent));
    if (field->Version >= 320) {
        for (CLayer* layer : field->Layers) {
            CTreeNode* layerNode = AddTreeNode(tree_, node, layer->QuantityName, TreeNodeKind::Layer,
                                               layer->NoValue ? TreeNodeState::Empty : TreeNodeState::Plain);
            if (layer->NoValue)
                layerNode->EmptySize = std::make_unique<EmptyLayerSize>(EmptyLayerSize{
                    static_cast<int>(layer->Values.size()),
                    layer->Values.empty() ? 0 : static_cast<int>(layer->Values[0].size())});
        }
    }
    return node;
}

// --- selection

QTreeWidgetItem* CProjectTreePart::ProjectNodeOf(QTreeWidgetItem* node)
{
    for (QTreeWidgetItem* p = node; p; p = p->parent()) {
        if (IsProjectNode(p))
            return p;
    }
    return nullptr;
}

bool CProjectTreePart::LoadSelectedProjectFile(QTreeWidget* tree)
{
    ProcessMessages();
    QTreeWidgetItem* chosen = SelectedNode(tree);
    if (!chosen)
        return false;
    if (tree && tree == deviceTree_ && !TakeBackDeviceCopy())
        return false;
    QTreeWidgetItem* node = chosen;
    while (!IsProjectNode(node)) {
        const TreeNodeKind kind = NodeKind(node);
        if (!node->parent() || kind == TreeNodeKind::Folder || kind == TreeNodeKind::Root) {
            ws_.SelectNode(ws_.SelectedFieldNode(), {});
            return false;
        }
        node = node->parent();
    }
    // The field the user chose, by the name its node showed.
    std::string chosenField;
    QTreeWidgetItem* chosenFieldNode = nullptr;
    for (QTreeWidgetItem* n = chosen; n && n != node; n = n->parent())
        if (n->parent() == node) {
            chosenField = GetNodeText(n);
            chosenFieldNode = n;
        }
    auto chosenGone = [&](const std::string& file) {
        SelectNode(tree, nullptr);
        ws_.SelectNode(nullptr, {});
        ws_.SelectField(nullptr);
        TellFieldGone(chosenField, file);
        return false;
    };
    // Taking in what another program wrote may delete the chosen node: a
    // layer node that went leaves its field's node chosen; a field node that
    // went means the field left the file.
    const WatchedNode watched(*this, chosen);
    const WatchedNode watchedField(*this, chosenFieldNode);
    auto chosenKept = [&] {
        if (!watched.Node() && watchedField.Node()) {
            chosen = watchedField.Node();
            SelectNode(tree, chosen);
        }
        return watched.Node() || watchedField.Node();
    };
    CQelDatei* loaded = nullptr;
    std::optional<StepProgress> step;
    if (NodeKind(node) == TreeNodeKind::ProjectFile && NodeState(node) != TreeNodeState::Loaded) {
        const std::string* filePath = NodePath(node);
        if (!filePath)
            return false;
        // A file another program removed or moved away is not made anew
        // (reading a missing file would create an empty one): the user is
        // told, and the node stays as it is.
        if (!FileExists(*filePath)) {
            MessageBox(CQelDatei::FileGoneText(*filePath), GetText(kGoneFileCaptionTextId), MsgButtons::Ok,
                       MsgIcon::Warning);
            return false;
        }
        UnloadOtherNodesOf(*filePath, node);
        const std::string path = *filePath;
        int errorCode = 0;
        std::string reason;
        std::unique_ptr<CQelDatei> opened;
        // A big file takes a while, reading it and showing its fields alike:
        // the status line shows how far it is, the window answers meanwhile.
        step.emplace(ReadingStepText(*filePath));
        {
            const ProgressSpan reading(0, 85);
            opened = CQelDatei::Open(*filePath, errorCode, &reason);
        }
        if (!opened) {
            step.reset();
            // The node stays unloaded with its path.
            // Other failures have their reason in the interface's language.
            if (errorCode != kConvertError && !reason.empty())
                ShowMessage(*filePath + "\r\n" + reason);
            else
                ShowMessage((errorCode == kConvertError ? *filePath + "\r\n" + GetText(kNoValidFileTextId)
                                                        : GetErrorText(*filePath + "\r\n", errorCode))
                            + (reason.empty() ? "" : "\r\n" + reason));
            return false;
        }
        // A file whose first line is no number (random bytes) is no project
        // file: it is not shown as an empty project.
        if (!opened->FirstLineRead) {
            step.reset();
            ShowMessage(*filePath + "\r\n" + GetText(kNoValidFileTextId));
            return false;
        }
        auto* own = static_cast<CTreeNode*>(node);
        own->HasPath = false;
        own->Path.clear();
        loaded = ws_.AdoptProjectFile(std::move(opened));
        own->Project = loaded;
        SetNodeState(node, TreeNodeState::Loaded);
        // The nodes listed the fields as the file held them when the tree
        // was filled, by the names of its index; they follow the fields that
        // could be read by those names or their own, so that the node the
        // user chose stands for the same field still, and then show the
        // fields' own names.
        {
            const ProgressSpan nodes(85, 90);
            const std::vector<std::string> listedAs = IndexNamesOfFieldsRead(*loaded, path, node->parent() != Root());
            SyncFieldNodes(node, loaded, &listedAs);
        }
        if (!chosenKept()) {
            step.reset();
            return chosenGone(loaded->FileName);
        }
    } else {
        TakeInFileChanges(NodeProject(node));
        if (!chosenKept())
            return chosenGone(NodeProject(node)->FileName);
    }
    std::vector<int> path;
    // A node that is no field node keeps the field node selected before.
    QTreeWidgetItem* fieldNode = ws_.SelectedFieldNode();
    for (QTreeWidgetItem* n = chosen; n != node; n = n->parent()) {
        path.push_back(NodeIndex(n));
        // The open field's node is a field node too: commands on it must
        // act on it, not on the field node selected before.
        if (NodeKind(n) == TreeNodeKind::Field)
            fieldNode = n;
    }
    if (path.empty()) {
        // A project node: its only field is the field node.
        ws_.SelectNode(node->childCount() == 1 ? node->child(0) : nullptr, {});
        ws_.SelectField(nullptr);
    } else {
        ws_.SelectNode(fieldNode, path);
    }
    if (!loaded) {
        ws_.SelectProjectFile(NodeProject(node));
        return ws_.SelectedProjectFile() != nullptr;
    }
    ws_.SelectProjectFile(loaded);
    {
        const ProgressSpan memo(90, 100);
        const std::size_t count = std::min(loaded->Fields.size(), static_cast<std::size_t>(node->childCount()));
        for (std::size_t i = 0; i < count; ++i) {
            PulseProgress(i, count);
            CMessfeld* field = loaded->Fields[i];
            Vuz(QuotedPiece(field->Name) + " " + GetText(1842) + " " + DateTimeToStr(Now()));
            if (!field->Consistent) {
                SetNodeState(node->child(static_cast<int>(i)), TreeNodeState::Inconsistent);
                Vuz("->" + GetErrorText(GetText(1841), static_cast<int>(field->ConsistencyError)));
            }
        }
    }
    if (ws_.SelectedFieldNode() && IsInSubtree(node, ws_.SelectedFieldNode()))
        ExpandFully(ws_.SelectedFieldNode());
    step.reset();
    ProcessMessages();
    return true;
}

// --- releasing nodes

void CProjectTreePart::BeforeRelease(QTreeWidgetItem* node)
{
    if (!node)
        return;
    std::vector<QTreeWidgetItem*> pending{node};
    while (!pending.empty()) {
        QTreeWidgetItem* n = pending.back();
        pending.pop_back();
        for (int i = 0; i < n->childCount(); ++i)
            pending.push_back(n->child(i));
        auto* own = dynamic_cast<CTreeNode*>(n);
        if (!own || !own->Project)
            continue;
        // The workspace closes the open field first when it lies in the
        // project: its views must not outlive the project that holds it.
        CQelDatei* project = std::exchange(own->Project, nullptr);
        ws_.ReleaseProjectFile(project);
    }
    if (ws_.CurrentFieldNode() && IsInSubtree(node, ws_.CurrentFieldNode()))
        ws_.ShowFieldAt(nullptr);
    if (ws_.SelectedFieldNode() && IsInSubtree(node, ws_.SelectedFieldNode()))
        ws_.SelectFieldNode(nullptr);
    if (hoverNode_ && IsInSubtree(node, hoverNode_))
        hoverNode_ = nullptr;
    for (WatchedNode* watch : watches_)
        if (watch->node_ && IsInSubtree(node, watch->node_))
            watch->node_ = nullptr;
}

void CProjectTreePart::DeleteNode(QTreeWidgetItem* node)
{
    BeforeRelease(node);
    // A node is owned by its parent or its tree until it is taken out.
    std::unique_ptr<QTreeWidgetItem> taken(TakeNode(node));
}

void CProjectTreePart::ForgetLoadedProject(QTreeWidgetItem* node)
{
    auto* own = dynamic_cast<CTreeNode*>(node);
    if (!own || !own->Project)
        return;
    const std::string fileName = own->Project->FileName;
    BeforeRelease(own);
    while (own->childCount() > 0) {
        const std::unique_ptr<QTreeWidgetItem> gone(own->takeChild(own->childCount() - 1));
    }
    own->HasPath = true;
    own->Path = fileName;
    SetNodeState(own, TreeNodeState::Plain);
}

bool CProjectTreePart::NodeNamesFile(const QTreeWidgetItem* node, const std::string& path)
{
    if (NodeKind(node) != TreeNodeKind::ProjectFile)
        return false;
    if (const std::string* own = NodePath(node))
        return SameFile(*own, path);
    const CQelDatei* project = NodeProject(node);
    return project && SameFile(project->FileName, path);
}

std::vector<QTreeWidgetItem*> CProjectTreePart::ProjectFileNodes() const
{
    std::vector<QTreeWidgetItem*> nodes;
    QTreeWidgetItem* root = Root();
    if (!root)
        return nodes;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* linked = root->child(i);
        nodes.push_back(linked);
        if (NodeKind(linked) == TreeNodeKind::Folder)
            for (int j = 0; j < linked->childCount(); ++j)
                nodes.push_back(linked->child(j));
    }
    return nodes;
}

void CProjectTreePart::UnloadOtherNodesOf(const std::string& path, const QTreeWidgetItem* keep)
{
    std::vector<QTreeWidgetItem*> holders;
    for (QTreeWidgetItem* node : ProjectFileNodes())
        if (node != keep && NodeState(node) == TreeNodeState::Loaded && NodeNamesFile(node, path))
            holders.push_back(node);
    for (QTreeWidgetItem* node : holders) {
        const std::string fileName = NodeProject(node)->FileName;
        ForgetLoadedProject(node);
        AddLinkedPath(fileName, node);
        CollapseFully(node);
    }
}

void CProjectTreePart::ReleaseCopiesOf(const std::string& path)
{
    UnloadOtherNodesOf(path, nullptr);
}

bool CProjectTreePart::TakeBackDeviceCopy()
{
    CQelDatei* device = host_.ImportedDeviceFile();
    if (!device || device->FileName.empty())
        return true;
    // Copies in this tree wrote what they changed at once: they go and are
    // read again when next used. What they wrote, the view's copy takes in
    // as any loaded project takes in a change of its file.
    UnloadOtherNodesOf(device->FileName, nullptr);
    return true;
}

// --- buttons

void CProjectTreePart::Button_LinkFolderClick()
{
    if (!ControlBox)
        return;
    ControlBox->SetTitle(GetText(1747));
    ControlBox->ShowThreeButtons(GetText(1750), GetText(1749), GetText(1743));
    ControlBox->ShowText(GetText(1748));
    const int choice = AskPrompt();
    std::string path;
    // Both folder choices start in the project folder, not at the root.
    const std::string startFolder = Optionen ? Optionen->ProjectPath : std::string();
    if (choice == 1) {
        FolderRequest request;
        request.Caption = GetText(1253);
        request.Root = "/";
        request.InitialDir = startFolder;
        if (!BrowseForFolder(request, path))
            return;
    } else if (choice == 2) {
        std::string name = GetText(1754);
        enum { AskName, AskLocation, Create } step = AskName;
        for (;;) {
            switch (step) {
            case AskName:
                ControlBox->SetThreeButtons(GetText(1755), GetText(1753), GetText(1743), true, false, true);
                ControlBox->AskPathInput(GetText(1751), name);
                break;
            case AskLocation:
                ControlBox->SetThreeButtons(GetText(1752), GetText(1753), GetText(1743), true, false, true);
                ControlBox->AskPathInput(GetText(1751), GetText(1756) + kPathDelimiter + name);
                break;
            case Create:
                ControlBox->SetThreeButtons(GetText(1752), GetText(1753), GetText(1743), false, true, true);
                ControlBox->AskPathInput(GetText(1751), name);
                break;
            }
            const int button = AskPrompt();
            // A folder's name is a file name: it holds whatever the system
            // names, a character beyond 1252 too.
            const std::string input = ControlBox->GetInput();
            if (button == 2) {
                path = input;
                break;
            }
            if (button != 1)
                return;
            if (step == AskName) {
                name = input;
                if (name != GetText(1754))
                    step = AskLocation;
            } else if (step == AskLocation) {
                FolderRequest request;
                request.Caption = GetText(1253);
                request.Root = "/";
                request.InitialDir = startFolder;
                std::string location;
                if (BrowseForFolder(request, location)) {
                    name = AddTrailingBackslash(location) + name;
                    step = Create;
                }
            }
        }
        if (!ForceDirectories(path)) {
            // A folder that cannot be written, or a name the system refuses:
            // nothing is linked, and the system's reason is named.
            MessageBox(InterfaceText("Das Verzeichnis konnte nicht angelegt werden:", "The folder could not be created:")
                           + "\r\n" + path + "\r\n" + LastOSErrorText(),
                       GetText(1007), MsgButtons::Ok, MsgIcon::Warning);
            return;
        }
    } else {
        return;
    }
    if (!Optionen || !DirectoryExists(path))
        return;
    Optionen->ProjectFileList.Add(path);
    Optionen->Save(false);
    FillProjectTree(nullptr);
}

void CProjectTreePart::Button_LinkFileClick()
{
    FileDialogRequest request;
    request.Filter = "*.qel|*.qel";
    request.InitialDir = Optionen ? LinkFileStartFolder(*Optionen) : std::string();
    request.MultiSelect = true;
    FileChoice choice;
    if (!OpenFileDialog(request, choice) || !Optionen)
        return;
    std::vector<std::string> files = choice.Files;
    if (files.empty() && !choice.FileName.empty())
        files.push_back(choice.FileName);
    for (const std::string& file : files)
        Optionen->ProjectFileList.Add(file);
    Optionen->Save(false);
    FillProjectTree(nullptr);
}

void CProjectTreePart::Button_CloseAllNodesClick()
{
    ExpandOneLevel(Root());
}

void CProjectTreePart::Button_UnlinkOrNewFileOrFolderClick()
{
    // The click does what the button says; the caption follows the
    // selection, so both name the same node.
    const bool offersNew = !unlinkOrNew_ || GetTag(unlinkOrNew_) != kRemoveTextId;
    QTreeWidgetItem* node = SelectedNode(tree_);
    QTreeWidgetItem* root = Root();
    if (offersNew) {
        if (Optionen && root && NewProjectIn(Optionen->ProjectPath, root, true)) {
            root->setExpanded(true);
            UpdateProjectTreeNode();
        }
        FollowSelection();
        return;
    }
    if (!node || node == root) {
        FollowSelection();
        return;
    }
    if (node->parent() == root) {
        const int index = NodeIndex(node);
        const TreeNodeKind kind = NodeKind(node);
        std::string filePath;
        if (const std::string* p = NodePath(node))
            filePath = *p;
        else if (CQelDatei* project = NodeProject(node))
            filePath = project->FileName;
        const FileStamp asked = StampFile(filePath);
        if (Optionen && index >= 0 && index < Optionen->ProjectFileList.Count()) {
            Optionen->ProjectFileList.Delete(index);
            Optionen->Save(false);
        }
        DeleteNode(node);
        // The removed node's neighbour is not taken for the next removal.
        SelectNode(tree_, nullptr);
        SetRootCaption();
        if (kind == TreeNodeKind::Folder) {
            MessageBox(GetText(1715), GetText(1717), MsgButtons::Ok);
        } else if (kind == TreeNodeKind::ProjectFile) {
            if (MessageBox(GetText(1715) + " " + GetText(1718), GetText(1717), MsgButtons::OkCancel) == MsgAnswer::Ok
                && !DeleteAskedProjectFile(filePath, asked))
                KeepLink(index, filePath);
        }
        FollowSelection();
        return;
    }
    const bool loaded = LoadSelectedProjectFile(tree_);
    if (ws_.SelectedNodePath().empty())
        PRJ_ClearClick();
    else if (loaded)
        MMFD_LoeschenClick();
    FollowSelection();
}

// --- mouse

void CProjectTreePart::QELFiles_TreeViewMouseDown(Qt::MouseButton button, QPoint position)
{
    QTreeWidgetItem* node = tree_->itemAt(position);
    if (!node) {
        SelectNode(tree_, nullptr);
        FollowSelection();
        return;
    }
    SelectNode(tree_, node);
    FollowSelection();
    if (node == Root())
        return;
    if (button != Qt::RightButton || NodeKind(node) == TreeNodeKind::Folder)
        return;
    const int mode = Mode();
    if (!(mode == 0 || (mode == 2 && !ws_.CurrentMessfeld())))
        return;
    if (!LoadSelectedProjectFile(tree_)) {
        ws_.SelectFieldNode(nullptr);
        return;
    }
    CQelDatei* project = ws_.SelectedProjectFile();
    if (!ws_.SelectedNodePath().empty()) {
        const std::size_t index = static_cast<std::size_t>(ws_.SelectedNodePath().back());
        if (project->Fields.empty() || index >= project->Fields.size())
            return;
        ws_.SelectField(project->Fields[index]);
        MMFD_Oeffnen->setEnabled(ws_.SelectedMessfeld()->Consistent);
        MMFD_Loeschen->setEnabled(true);
        MMFD_Umbenennen->setEnabled(true);
        MessfeldMenue->popup(tree_->viewport()->mapToGlobal(position));
    } else {
        CQelDatei* deviceFile = host_.ImportedDeviceFile();
        PRJ_aus_Terminal->setEnabled(deviceFile && !deviceFile->Fields.empty());
        PRJ_joinMFs->setEnabled(project->Fields.size() > 1);
        PRJ_emptyMF->setVisible(fieldKinds_.Count() > 0);
        ProjectMenue->popup(tree_->viewport()->mapToGlobal(position));
    }
}

void CProjectTreePart::QELFiles_TreeViewDblClick()
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    if (node && node != Root()) {
        if (LoadSelectedProjectFile(tree_))
            OpenChosenField();
        return;
    }
    ExpandOneLevel(Root());
    FollowSelection();
}

void CProjectTreePart::OpenChosenField()
{
    MMFD_OeffnenClick();
    const bool reportPrintView = host_.ActiveControlSheet() == SheetReport && host_.PrintViewActive();
    if (reportPrintView) {
        ProcessMessages();
        host_.CloseOpenField();
    }
}

// --- opening

void CProjectTreePart::ResetOpenFieldNode()
{
    ShowFieldNodeClosed(ws_.CurrentFieldNode(), nullptr);
}

void CProjectTreePart::MMFD_OeffnenClick(QObject*)
{
    CQelDatei* project = ws_.SelectedProjectFile();
    if (!project)
        return;
    // The choice below completes the selection, also when it ends early.
    std::vector<int> path = ws_.SelectedNodePath();
    CMessfeld* selected = ws_.SelectedMessfeld();
    struct Commit {
        CWorkspace& Workspace;
        const std::vector<int>& Path;
        CMessfeld* const& Selected;
        void operator()() const { Workspace.SelectFieldAt(Path, Selected); }
        ~Commit() { (*this)(); }
    } commit{ws_, path, selected};
    const auto fieldCount = project->Fields.size();
    bool layerPath = false;
    if (path.empty()) {
        if (fieldCount == 1 && !selected) {
            selected = project->Fields[0];
            if (selected->Version < 320 || selected->Layers.size() == 1)
                path = {0, 0};
            else
                return;
        } else {
            if (!selected)
                return;
            int index = -1;
            for (std::size_t i = 0; i < fieldCount; ++i)
                if (project->Fields[i] == selected)
                    index = static_cast<int>(i);
            if (index < 0)
                return;
            path = {0, index};
        }
        layerPath = true;
    } else if (path.size() == 1) {
        const std::size_t index = static_cast<std::size_t>(path[0]);
        if (index >= fieldCount) {
            selected = nullptr;
            return;
        }
        selected = project->Fields[index];
        if (selected->Version < 320 || selected->Layers.size() == 1) {
            path = {0, static_cast<int>(index)};
            layerPath = true;
        } else if (selected->Layers.empty()) {
            return;
        }
    } else {
        const std::size_t index = static_cast<std::size_t>(path[1]);
        if (index >= fieldCount) {
            selected = nullptr;
            return;
        }
        selected = project->Fields[index];
        selected->SelectLayer(path[0]);
        layerPath = true;
    }
    commit();
    CMessfeld* field = selected;
    if (field->Layers.empty()) {
        MessageBox(GetText(1746), GetText(1007), MsgButtons::Ok);
        return;
    }
    if (!field->Consistent && ws_.SelectedFieldNode()) {
        SetNodeState(ws_.SelectedFieldNode(), TreeNodeState::Inconsistent);
        if (MessageBox(GetText(1712), GetText(1713), MsgButtons::YesNo) == MsgAnswer::Yes)
            MMFD_FormatierenClick();
        if (!field->Consistent)
            return;
        if (ws_.SelectedFieldNode())
            SetNodeState(ws_.SelectedFieldNode(), TreeNodeState::Plain);
    }
    if (!layerPath || path.size() != 2)
        return;
    ws_.OpenFieldsOf(project);
    const ControlSheet sheet = host_.ActiveControlSheet();
    bool opened = false;
    if (sheet == SheetOfflineAnalyse) {
        ResetOpenFieldNode();
        opened = host_.LoadOfflineAnalyse(0, path[1]);
    } else if (sheet == SheetReport) {
        ResetOpenFieldNode();
        host_.ShowFieldForReport(path[1], path[0]);
        if (ws_.CurrentMessfeld())
            host_.ShowFieldSheets();
        opened = true;
    }
    if (!opened)
        return;
    for (QPushButton* button : {unlinkOrNew_, linkFolder_, linkFile_})
        if (button)
            button->setEnabled(false);
    ws_.ShowFieldAt(ws_.SelectedFieldNode());
    if (QTreeWidgetItem* open = ws_.CurrentFieldNode()) {
        SetNodeState(open, TreeNodeState::Open);
        if (path[0] >= 0 && path[0] < open->childCount())
            SetNodeState(open->child(path[0]), TreeNodeState::Open);
    }
}

// --- Qt events: mouse presses, double clicks and drops on the tree

bool CProjectTreePart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != tree_->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QELFiles_TreeViewMouseDown(mouse->button(), mouse->position().toPoint());
        // The tree's own press handling prepares a drag of the pressed node.
        // A right click has chosen its node: loading the file may have moved
        // that node's row, and the tree must not select what now lies under
        // the pointer in its place.
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::MouseButtonDblClick:
        QELFiles_TreeViewDblClick();
        return true;
    case QEvent::DragEnter: {
        // A drag begins over its own node, which takes nothing, and Qt sends
        // no move or drop of a drag whose enter was refused: the enter of
        // every drag of the two trees is taken, and each move decides.
        auto* drag = static_cast<QDragEnterEvent*>(event);
        auto* source = qobject_cast<QTreeWidget*>(drag->source());
        if (source && (source == tree_ || source == deviceTree_) && SelectedNode(source)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragMove: {
        // Refused here: the pointer shows that nothing can be dropped.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        auto* source = qobject_cast<QTreeWidget*>(drag->source());
        if (QELFiles_TreeViewsDragOver(source, drag->position().toPoint())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        auto* source = qobject_cast<QTreeWidget*>(drop->source());
        // The drop changes files and nodes itself; the source tree must not
        // remove its node as after a move of its own.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        QELFiles_TreeViewsDragDrop(source, drop->position().toPoint());
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
