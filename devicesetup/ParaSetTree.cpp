// The parameter tree of a set: group nodes filled from the catalogue's group
// rows (ids 10000 to 10999), chosen by device type, parameter-structure
// version and derivate, and the calibration branch with one node per curve.
#include "devicesetup/ParaSet.h"
#include "devicesetup/ParaText.h"

#include "app/Optionen.h"
#include "devicesetup/Para.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/InputHold.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// Each block spans 100 ids from its first one, the range that FindGroupRow and FindDerivateRow
// search.
constexpr int IdentificationRowBlock = 10000;
constexpr int PortsRowBlock = 10100;
constexpr int CalibrationRowBlock = 10300;
constexpr int OffsetLinesRowBlock = 10800;
constexpr int DerivateRowBlock = 10900;
// AddParaNodes leaves out the parameter with this address when the set comes from a file.
constexpr int HardwareVersionAddress = -1005;


constexpr int IdentificationTextId = 5821;
constexpr int PortsTextId = 5822;
constexpr int CurrentCurveTextId = 5823;
constexpr int CalibrationTextId = 5824;
constexpr int DerivateTextId = 5826;
constexpr int ConditionsTextId = 5831;
constexpr int LookAtTextId = 5859;
constexpr int OffsetLinesTextId = 6200;

// While a branch is built node by node, the window's messages run after
// every node; a tree column that fits itself to its captions would measure
// every caption shown at each of those passes, and a set of many curves
// would take time growing with the square of its nodes. The column keeps its
// width while the outermost build runs and fits itself once at its end.
class ColumnFitHold {
public:
    explicit ColumnFitHold(const QTreeWidgetItem* node)
    {
        QTreeWidget* tree = node ? node->treeWidget() : nullptr;
        // An inner hold finds the column already set to Interactive and stays without a header, so
        // only the outermost one restores the fitting. The section count is tested first because
        // section 0 must exist before its mode is asked for.
        if (!tree || tree->header()->count() == 0
            || tree->header()->sectionResizeMode(0) != QHeaderView::ResizeToContents)
            return;
        header_ = tree->header();
        header_->setSectionResizeMode(0, QHeaderView::Interactive);
    }
    ~ColumnFitHold()
    {
        if (header_)
            header_->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    ColumnFitHold(const ColumnFitHold&) = delete;
    ColumnFitHold& operator=(const ColumnFitHold&) = delete;

private:
    // The pointer clears itself when the header is destroyed, which matters because messages run
    // during the build; the destructor then does nothing.
    QPointer<QHeaderView> header_;
};

// Field 0 of a group row: the device type or derivate it serves.
std::string RowName(const std::string& row)
{
    return row.substr(0, row.find('#'));
}

bool ShowOnlyChangeableParas()
{
    // Without an options object the restricted view applies.
    return !Optionen || Optionen->ShowOnlyChangeable != 0;
}

bool IsParaNode(const QTreeWidgetItem* node)
{
    // AddParaNodes sets these pictures only after the parameter is made, so the picture tells
    // whether a node may be asked for one.
    const int picture = NodePicture(node);
    return picture == ParaPictureEditable || picture == ParaPictureReadOnly;
}

template <typename Match>
CPara* FindParaBelow(QTreeWidgetItem* node, const Match& match)
{
    if (!node)
        return nullptr;
    // The node itself is tested before its children, so the first match in tree order wins when
    // several parameters would fit.
    if (IsParaNode(node))
        if (CPara* para = NodePara(node); para && match(*para))
            return para;
    for (int i = 0; i < node->childCount(); ++i)
        if (CPara* found = FindParaBelow(node->child(i), match))
            return found;
    return nullptr;
}

// Deletes the group node and clears its member when it stayed empty.
void DropEmptyGroup(QTreeWidgetItem*& node)
{
    // The pointer is passed by reference so that the set's member is cleared with the node;
    // BuildParaTree then makes the group anew when it runs again.
    if (node && node->childCount() == 0) {
        DeleteSetupBranch(node);
        node = nullptr;
    }
}

} // namespace

// The first row that fits both type and version wins, so the order of ids within the block
// matters. Empty rows are skipped, while a text starting with '?' ends the search. After a false
// result, fields may still hold a row that did not fit and must not be used.
bool CParaSet::FindGroupRow(int firstId, TStringList& fields) const
{
    for (int id = firstId; id < firstId + 100; ++id) {
        const std::string row = GetText(id);
        if (!row.empty() && row[0] == '?')
            return false;
        // A row serves exactly the type it names (or every type with "*"):
        // a type that only begins another's name must not get its words.
        if (row.empty() || (RowName(row) != DeviceType && row[0] != '*'))
            continue;
        SplitString(row, '#', fields);
        if (MatchesVersionRange(fields))
            return true;
    }
    return false;
}

bool CParaSet::FindDerivateRow(TStringList& fields) const
{
    if (DerivateName.empty())
        return false;
    for (int id = DerivateRowBlock; id < DerivateRowBlock + 100; ++id) {
        const std::string row = GetText(id);
        if (!row.empty() && row[0] == '?')
            return false;
        // Derivate rows are chosen by exact name alone, without a version test.
        if (!row.empty() && RowName(row) == DerivateName) {
            SplitString(row, '#', fields);
            return true;
        }
    }
    return false;
}

// A parent that already has children is left untouched, so a repeated call adds no duplicates;
// callers that want fresh nodes delete the old ones first.
bool CParaSet::AddParaNodes(const TStringList& fields, QTreeWidgetItem* parent)
{
    if (!parent || parent->childCount() > 0)
        return true;
    if (fields.Count() < 5)
        throw ERangeError("group row without a parameter count");
    const int first = StrToInt(TrimmedText(fields[3]));
    const int count = StrToInt(TrimmedText(fields[4]));
    std::vector<int> ids;
    for (int k = 0; k < count; ++k)
        ids.push_back(first + k);
    // From field 5 on, pairs of index and id amend the consecutive ids. With first 200, count 3
    // and the pairs "1#0#5#250", the list 200, 201, 202 becomes 200, 0, 202, 250: an index inside
    // the list replaces, one beyond it appends, and id 0 removes the entry.
    for (int k = 5; k + 1 < fields.Count(); k += 2) {
        // As an unsigned value a negative index becomes very large, so it fails the range test
        // below instead of reaching in front of the list.
        const auto index = static_cast<unsigned>(StrToInt(TrimmedText(fields[k])));
        int id = 0;
        if (!TryStrToInt(TrimmedText(fields[k + 1]), id))
            id = 0;
        if (index < ids.size())
            ids[index] = id;
        else if (id != 0)
            ids.push_back(id);
    }
    // The window repaints while the group is built, but the user's clicks
    // and keys wait until it is complete: a read again, a delete or another
    // node chosen meanwhile would free this set or the branch being built.
    const UserInputHold hold;
    const ColumnFitHold columnHold(parent);
    for (int id : ids) {
        if (id == 0)
            continue;
        // The node is held here until its parameter is made; from then on
        // the tree holds the node and the node the parameter.
        auto made = std::make_unique<QTreeWidgetItem>(parent);
        SetNodeText(made.get(), "?");
        ProcessPendingMessages();
        CPara* para = new CPara(GetText(id), this, made.get());
        QTreeWidgetItem* node = made.release();
        const bool editable = para->Editable();
        // Read-only parameters are hidden in the restricted view unless they have children, which
        // would otherwise vanish with them. The test needs the finished parameter, hence the node
        // is made first and removed again here.
        if ((!editable && ShowOnlyChangeableParas() && !para->HasChildren)
            || (FromFile && para->Address == HardwareVersionAddress)) {
            DeleteSetupBranch(node);
            continue;
        }
        SetNodePicture(node, editable ? ParaPictureEditable : ParaPictureReadOnly);
    }
    return true;
}

bool CParaSet::FillGroup(QTreeWidgetItem* node, int firstId)
{
    if (!node)
        return false;
    TStringList fields;
    // A group already filled is not searched for again. The result tells whether the node has
    // children now, not whether this call added them.
    if (node->childCount() == 0 && FindGroupRow(firstId, fields))
        AddParaNodes(fields, node);
    return node->childCount() > 0;
}

bool CParaSet::AddGroupIdentification()
{
    return FillGroup(IdentificationNode, IdentificationRowBlock);
}

bool CParaSet::AddGroupPorts()
{
    return FillGroup(PortsNode, PortsRowBlock);
}

bool CParaSet::AddGroupConditions()
{
    return FillGroup(ConditionsNode, ConditionsRowBlock);
}

bool CParaSet::AddGroupOffsetLines()
{
    return FillGroup(OffsetLinesNode, OffsetLinesRowBlock);
}

bool CParaSet::AddGroupDerivate()
{
    if (!DerivateNode)
        return false;
    TStringList fields;
    if (DerivateNode->childCount() == 0 && FindDerivateRow(fields))
        AddParaNodes(fields, DerivateNode);
    return DerivateNode->childCount() > 0;
}

// Callers set CurveInFocus to the curve concerned before the nodes are made: 0 for the first curve
// option, k + 1 for entry k of the calibration set.
void CParaSet::AddCurveParameters(QTreeWidgetItem* node)
{
    TStringList fields;
    if (FindGroupRow(CurveRowBlock, fields))
        AddParaNodes(fields, node);
}

bool CParaSet::AddGroupCurve()
{
    if (!CurrentCurveNode)
        return false;
    // The expansion is noted before the children are deleted and restored once the new ones exist.
    // Unlike the plain groups, this one is always built afresh, since its content depends on the
    // active curve.
    const bool expanded = CurrentCurveNode->isExpanded();
    DeleteSetupChildren(CurrentCurveNode);
    AddCurveParameters(CurrentCurveNode);
    if (expanded)
        CurrentCurveNode->setExpanded(true);
    return CurrentCurveNode->childCount() > 0;
}

// The children have a fixed order: the set's own parameters, the first curve option, then one node
// per curve in the order of the calibration set. RelabelTree finds the curve nodes by position and
// relies on it.
bool CParaSet::RebuildCalibrationNode()
{
    if (!CalibrationNode)
        return false;
    const bool expanded = CalibrationNode->isExpanded();
    const ColumnFitHold columnHold(CalibrationNode);
    DeleteSetupChildren(CalibrationNode);

    TStringList fields;
    if (FindGroupRow(CalibrationRowBlock, fields))
        AddParaNodes(fields, CalibrationNode);
    // This has to be counted before the curve nodes are added. With 4 parameters, the first curve
    // option is child 4 and curve k is child 5 + k.
    SetParaNodeCount = CalibrationNode->childCount();

    const int32_t active = GetActiveCurve();
    auto* oneToOne = new QTreeWidgetItem(CalibrationNode);
    SetNodeText(oneToOne, FirstCurveOption());
    // The active curve gets no parameters below it here, because AddGroupCurve shows them under
    // the current curve's node; every other curve gets its own.
    if (active != 0) {
        SetNodePicture(oneToOne, CurvePicture);
        CurveInFocus = 0;
        AddCurveParameters(oneToOne);
    } else {
        SetNodePicture(oneToOne, MeasuredCurvePicture);
    }

    // The flag is worked out again from the curves present, so a set without curves loses it and
    // the next BuildParaTree passes over both curve groups.
    HasCalibrationSet = false;
    const int curves = CalibrationSet ? CalibrationSet->Curves.Count() : 0;
    for (int k = 0; k < curves; ++k) {
        HasCalibrationSet = true;
        const std::string name = CalibrationSet->Curves[k];
        auto* node = new QTreeWidgetItem(CalibrationNode);
        SetNodeText(node, name);
        SetNodeCurve(node, CalibrationSet->Curve(k));
        // Active curve numbers start at 1 and k at 0, so an active value of 2 marks the entry with
        // k = 1.
        if (active == k + 1) {
            SetNodePicture(node, MeasuredCurvePicture);
            if (CurrentCurveNode)
                SetNodeText(CurrentCurveNode, GetText(CurrentCurveTextId) + ":" + name);
            SetNodeText(node, name + " (" + GetText(LookAtTextId) + ": " + GetText(CurrentCurveTextId) + ")");
        } else {
            SetNodePicture(node, CurvePicture);
            CurveInFocus = k + 1;
            AddCurveParameters(node);
        }
    }
    if (expanded)
        CalibrationNode->setExpanded(true);
    return CalibrationNode->childCount() > 0;
}

void CParaSet::RelabelTree()
{
    // Only captions change; the nodes, their parameters and their expansion stay. The current
    // curve's node first gets its plain caption, and the loop over the curves adds the name when
    // one of them is active.
    const std::pair<QTreeWidgetItem*, std::string> groups[] = {
        {IdentificationNode, GetText(IdentificationTextId)}, {PortsNode, GetText(PortsTextId)},
        {ConditionsNode, GetText(ConditionsTextId)},         {CalibrationNode, GetText(CalibrationTextId)},
        {OffsetLinesNode, GetText(OffsetLinesTextId)},       {DerivateNode, GetText(DerivateTextId) + DerivateName},
        {CurrentCurveNode, GetText(CurrentCurveTextId)}};
    for (const auto& [node, text] : groups)
        if (node)
            SetNodeText(node, text);
    // The curves as the calibration node's rebuild names them.
    if (CalibrationNode && CalibrationNode->childCount() > SetParaNodeCount) {
        SetNodeText(CalibrationNode->child(SetParaNodeCount), FirstCurveOption());
        const int active = GetActiveCurve();
        const int curves = CalibrationSet ? CalibrationSet->Curves.Count() : 0;
        // The second condition guards against a calibration set that has more curves than the tree
        // has nodes, as when it changed since the last rebuild.
        for (int k = 0; k < curves && SetParaNodeCount + 1 + k < CalibrationNode->childCount(); ++k) {
            const std::string name = CalibrationSet->Curves[k];
            QTreeWidgetItem* node = CalibrationNode->child(SetParaNodeCount + 1 + k);
            if (active == k + 1) {
                if (CurrentCurveNode)
                    SetNodeText(CurrentCurveNode, GetText(CurrentCurveTextId) + ":" + name);
                SetNodeText(node, name + " (" + GetText(LookAtTextId) + ": " + GetText(CurrentCurveTextId) + ")");
            } else {
                SetNodeText(node, name);
            }
        }
    }
    // An explicit stack visits the whole branch. A missing root is put on it as well and skipped
    // by the null test.
    std::vector<QTreeWidgetItem*> pending {RootNode};
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        if (CPara* para = NodePara(node))
            para->Relabel();
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
}

QTreeWidgetItem* CParaSet::NewGroupNode(const std::string& text, int picture)
{
    // A new group goes behind the existing children of the root, so the order in which
    // BuildParaTree asks for groups is their order on screen.
    auto* node = new QTreeWidgetItem(RootNode);
    SetNodeText(node, text);
    SetNodePicture(node, picture);
    return node;
}

// Safe to repeat on an existing tree: group nodes are made only where the member is null, plain
// groups are filled only while empty, and the two curve groups are rebuilt each time.
bool CParaSet::BuildParaTree()
{
    if (!RootNode)
        return false;
    const ColumnFitHold columnHold(RootNode);
    if (!IdentificationNode)
        IdentificationNode = NewGroupNode(GetText(IdentificationTextId), IdentificationPicture);
    AddGroupIdentification();
    if (!PortsNode)
        PortsNode = NewGroupNode(GetText(PortsTextId), PortsPicture);
    AddGroupPorts();
    if (HasConditions) {
        if (!ConditionsNode)
            ConditionsNode = NewGroupNode(GetText(ConditionsTextId), ConditionsPicture);
        AddGroupConditions();
    }
    if (HasCalibrationSet) {
        CurveInFocus = GetActiveCurve();
        // The current curve's node has to exist before RebuildCalibrationNode runs, because that
        // writes the active curve's name into its caption. The rebuild also moves CurveInFocus on,
        // so the focus is set for this group first.
        if (!CurrentCurveNode)
            CurrentCurveNode = NewGroupNode(GetText(CurrentCurveTextId), CurrentCurvePicture);
        AddGroupCurve();
        if (!CalibrationNode)
            CalibrationNode = NewGroupNode(GetText(CalibrationTextId), CalibrationPicture);
        RebuildCalibrationNode();
    }
    if (HasOffsetLines) {
        if (!OffsetLinesNode)
            OffsetLinesNode = NewGroupNode(GetText(OffsetLinesTextId), OffsetLinesPicture);
        // When no parameters are found the flag is cleared, so a later build does not try the
        // offset lines again.
        HasOffsetLines = AddGroupOffsetLines();
    }
    if (!DerivateName.empty()) {
        if (!DerivateNode)
            DerivateNode = NewGroupNode(GetText(DerivateTextId) + DerivateName, DerivatePicture);
        AddGroupDerivate();
    }
    // Groups are made before it is known whether any row fills them, so the empty ones are removed
    // only here, after every step that uses their nodes. Taking the members' addresses lets each
    // one be cleared.
    for (QTreeWidgetItem** group : {&IdentificationNode, &PortsNode, &ConditionsNode, &CurrentCurveNode,
                                    &CalibrationNode, &OffsetLinesNode, &DerivateNode})
        DropEmptyGroup(*group);
    return RootNode->childCount() > 0;
}

void CParaSet::ExpandNewBranch()
{
    if (!RootNode)
        return;
    // The whole branch is opened only at user level 1 in the restricted view; otherwise just the
    // root opens and shows its groups.
    const bool wholeBranch = ShowOnlyChangeableParas() && Optionen && Optionen->UserLevel == 1;
    std::vector<QTreeWidgetItem*> pending{RootNode};
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        // Everything is collapsed first, so that no expansion from before is left where only the
        // root is to open.
        node->setExpanded(false);
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
    }
    if (wholeBranch) {
        ExpandSetupBranch(RootNode);
        // The calibration node stays open but its children are closed again, so the list of curves
        // shows without the parameters of each.
        if (CalibrationNode) {
            for (int i = 0; i < CalibrationNode->childCount(); ++i)
                CalibrationNode->child(i)->setExpanded(false);
            CalibrationNode->setExpanded(true);
        }
    } else {
        RootNode->setExpanded(true);
    }
}

CPara* CParaSet::FindParaOfControl(const QObject* control, QTreeWidgetItem* start) const
{
    if (!RootNode || RootNode->childCount() == 0 || !control)
        return nullptr;
    // The search starts at the given node, else at the tree's current item, else at the root. It
    // covers only that node and what lies below it, so an editor elsewhere in the tree is not
    // found from the current item.
    if (!start && RootNode->treeWidget())
        start = RootNode->treeWidget()->currentItem();
    if (!start)
        start = RootNode;
    // The control is only compared by address with the editor's combo box; parameters without an
    // editor are passed over.
    return FindParaBelow(start, [control](const CPara& para) {
        return para.Editor && para.Editor->Combo == control;
    });
}

CPara* CParaSet::FindParaByAddress(int address, QTreeWidgetItem* start) const
{
    // Without a start node the whole set is searched, and without a root either the result is
    // null. If several parameters share the address, as the copies below different curves may, the
    // first in tree order is returned, so a particular curve needs its node as the start.
    return FindParaBelow(start ? start : RootNode, [address](const CPara& para) { return para.Address == address; });
}
