// The parameter tree of a set: which catalogue parameters each group gets
// for a device type, version and derivate, in either language; which are
// hidden or read-only; the calibration branch; the two finders.
#include "app/Texts.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "platform/Errors.h"
#include "platform/WidgetText.h"
#include "tests/devicesetup/CatalogueSettingsTest.h"
#include "tests/devicesetup/CurveTestSupport.h"

#include <QTreeWidgetItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds parameter sets from small ".mkp" files or from a device identification and checks the
// trees their constructors make. The fixture gives each set a root node of its own and keeps both
// until TearDown, so a test can compare several sets side by side. A tree is checked by reducing a
// group to caption and address pairs with Shown and comparing them with the pairs Expected reads
// from the catalogue definitions. Options such as language and ShowOnlyChangeable are shared
// through Optionen and must be set before the set is built.
class ParaTreeTest : public CatalogueSettingsTest {
protected:
    void SetUp() override
    {
        CatalogueSettingsTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it is tested here before
        // Optionen is used.
        if (HasFatalFailure())
            return;
        // Starts with parameters above the user's level shown too; a test that wants them left out
        // sets this to 1 before building its set.
        Optionen->ShowOnlyChangeable = 0;
    }
    // The sets go before the roots because their parameters refer to tree nodes below those roots,
    // and both go before the base fixture is torn down.
    void TearDown() override
    {
        sets_.clear();
        roots_.clear();
        CatalogueSettingsTest::TearDown();
    }
    // Writes the identification as the first line and lines after it, then has the set read that
    // file. Each entry in lines must bring its own "\r\n". The reference stays valid when further
    // sets are added, since the vector holds pointers.
    CParaSet& FileSet(const std::string& identification, const std::string& lines = "", int level = 3)
    {
        // Numbered by the sets so far, so a second FileSet in one test gets "set1.mkp" and does
        // not overwrite "set0.mkp".
        const std::string path = Tmp / ("set" + std::to_string(sets_.size()) + ".mkp");
        WriteTestFile(path, identification + "\r\n" + lines);
        roots_.push_back(std::make_unique<QTreeWidgetItem>());
        SetNodePicture(roots_.back().get(), 6);
        sets_.push_back(
            std::make_unique<CParaSet>(ParaSetSource::ParameterFile, path, level, roots_.back().get(), nullptr));
        return *sets_.back();
    }
    // Hands the identification straight to the set with no port behind it, always at level 3.
    CParaSet& DeviceSet(const std::string& identification)
    {
        roots_.push_back(std::make_unique<QTreeWidgetItem>());
        sets_.push_back(
            std::make_unique<CParaSet>(ParaSetSource::Device, identification, 3, roots_.back().get(), nullptr));
        return *sets_.back();
    }
    // Caption id and address of each parameter node below a group, in order:
    // what tells one catalogue definition from another.
    static std::vector<std::string> Shown(const QTreeWidgetItem* group)
    {
        std::vector<std::string> result;
        // A missing group yields an empty list, which equals Expected({}); nodes without a
        // parameter are skipped.
        for (int i = 0; group && i < group->childCount(); ++i)
            if (const CPara* p = NodePara(group->child(i)))
                result.push_back(std::to_string(p->CaptionId) + "@" + std::to_string(p->Address));
        return result;
    }
    // Takes fields 0 and 2 of each definition: "13053#Profi_IndexBit#-27#..." becomes "13053@-27".
    // Going through StrToInt gives both sides the same spelling of a number.
    std::vector<std::string> Expected(const std::vector<int>& ids) const
    {
        std::vector<std::string> result;
        for (int id : ids) {
            TStringList items;
            SplitString(Optionen->GetText(id), '#', items);
            result.push_back(std::to_string(StrToInt(items[0])) + "@" + std::to_string(StrToInt(items[2])));
        }
        return result;
    }
    // Both ends are included: Ids(14003, 14006) gives four ids.
    static std::vector<int> Ids(int first, int last)
    {
        std::vector<int> ids;
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }

    std::vector<std::unique_ptr<QTreeWidgetItem>> roots_;
    std::vector<std::unique_ptr<CParaSet>> sets_;
};

TEST_F(ParaTreeTest, GroupsFollowTypeVersionAndDerivateInBothLanguages)
{
    enum Group { Identification, Ports, Conditions, Derivate };
    struct Case {
        const char* what;
        const char* identification;
        Group group;
        std::vector<int> ids; // empty: no such group
    };
    std::vector<int> venn = {19020, 19021, 19023, 19024};
    // Steps by 3 once and by 2 afterwards: 19060, 19063, 19065 and so on to 19081, eleven ids
    // after the four above.
    for (int id = 19060; id <= 19081; id += (id == 19060 ? 3 : 2))
        venn.push_back(id);
    const Case cases[] = {
        {"handheld, the file drops the hardware version", "Kelmo640 1.2.0 2.1 1.3.0", Identification,
         {11000, 11001, 11002, 11003, 11005, 11016}},
        {"handheld ports", "Kelmo640 1.2.0 2.1 1.3.0", Ports, {12001, 12002}},
        {"handheld conditions", "Kelmo640 1.2.0 2.1 1.3.0", Conditions, Ids(14100, 14108)},
        {"old PQT720 ports", "PQT720 1.2.4 2.1 1.2.4", Ports,
         {12001, 12012, 12004, 12005, 12006, 12007, 12008, 12009, 12010, 12011}},
        {"HQT720 ports", "HQT720 1.3.5 2.1 1.2.5", Ports,
         {12001, 12012, 12003, 12004, 12005, 12006, 12007, 12008, 12009, 12010, 12011}},
        {"HQT720 conditions", "HQT720 1.3.5 2.1 1.3.5", Conditions, {14023, 14022, 14003, 14004, 14005, 14006}},
        {"Vennmast derivate", "PQT720 1.3.2 2.1 1.3.2@Vennmast@U", Derivate, venn},
        {"KLabPrintT derivate", "PQT720 1.3.2 2.1 1.3.2@KLabPrintT@U", Derivate, Ids(19020, 19024)},
        {"a derivate that only begins a row's name", "PQT720 1.3.2 2.1 1.3.2@Venn@U", Derivate, {}},
        {"a type that only begins a row's name takes the rows for any type", "Kelmo 1.2.0 2.1 1.3.0", Conditions,
         Ids(14003, 14006)},
        {"no type: rows for any type only", "1.2.0 2.1 1.3.0", Identification,
         {11000, 11001, 11002, 11003, 11005, 11016}},
    };
    for (int language : {CTexts::German, CTexts::English}) {
        Optionen->Texts.Language = language;
        for (const Case& c : cases) {
            const CParaSet& set = FileSet(c.identification);
            const QTreeWidgetItem* group = c.group == Identification ? set.IdentificationNode
                                           : c.group == Ports        ? set.PortsNode
                                           : c.group == Conditions   ? set.ConditionsNode
                                                                     : set.DerivateNode;
            // A group without parameters must be absent altogether; comparing the lists alone
            // would also accept an empty group node.
            EXPECT_EQ(group != nullptr, !c.ids.empty()) << c.what << " language " << language;
            EXPECT_EQ(Shown(group), Expected(c.ids)) << c.what << " language " << language;
        }
    }
    // The device path keeps the hardware version.
    Optionen->Texts.Language = CTexts::German;
    // The same identification as in the first case, which came without 11004 when read from a
    // file.
    EXPECT_EQ(Shown(DeviceSet("Kelmo640 1.2.0 2.1 1.3.0").IdentificationNode),
              Expected({11000, 11001, 11002, 11003, 11004, 11005, 11016}));
}

TEST_F(ParaTreeTest, OrderPicturesAndHiddenParameters)
{
    const CParaSet& shown = FileSet("Kelmo640 1.2.0 2.1 1.3.0");
    ASSERT_EQ(shown.RootNode->childCount(), 3);
    EXPECT_EQ(shown.RootNode->child(0), shown.IdentificationNode);
    EXPECT_EQ(shown.RootNode->child(1), shown.PortsNode);
    EXPECT_EQ(shown.RootNode->child(2), shown.ConditionsNode);
    EXPECT_EQ(NodePicture(shown.IdentificationNode), 7);
    EXPECT_EQ(NodePicture(shown.PortsNode), 8);
    EXPECT_EQ(NodePicture(shown.ConditionsNode), 17);
    EXPECT_EQ(shown.CalibrationNode, nullptr);
    EXPECT_EQ(shown.OffsetLinesNode, nullptr);
    EXPECT_FALSE(shown.HasOffsetLines);
    EXPECT_EQ(NodePicture(shown.IdentificationNode->child(0)), ParaPictureReadOnly) << "level None";
    // Child 4 is 11005, because a set read from a file has no 11004 before it.
    EXPECT_EQ(NodePicture(shown.IdentificationNode->child(4)), ParaPictureEditable) << "serial number, Master";

    // Affects only the sets built from here on; the tree of shown already stands.
    Optionen->ShowOnlyChangeable = 1;
    const CParaSet& changeable = FileSet("Kelmo640 1.2.0 2.1 1.3.0");
    // Of the six parameters listed without the filter, two remain for level 3.
    EXPECT_EQ(Shown(changeable.IdentificationNode), Expected({11005, 11016}));
    const CParaSet& user = FileSet("Kelmo640 1.2.0 2.1 1.3.0", "", 1);
    EXPECT_EQ(user.IdentificationNode, nullptr) << "nothing a user may change";
}

TEST_F(ParaTreeTest, CalibrationBranchWithTheMeasuredCurve)
{
    // The curve file must exist before the set is built, as Para_CAL_SET_NAME=curves leads the set
    // to curves.hex in the same directory.
    ASSERT_TRUE(SaveDistinctCurves(Tmp / "curves.hex", 3));
    // A file holds as many words as twice its lines: enough for word 9.
    CParaSet& set = FileSet("HQT720 1.4.0 2.1 1.4.0", "Para_CAL_SET_NAME=curves\r\nPara_CAL_SET_COUNT=3\r\n"
                                                      "Para_STOFF=2\r\nPara_TEMP_KR=100\r\nPara_CH_OFF=0\r\n");
    ASSERT_TRUE(set.HasCalibrationSet);
    ASSERT_NE(set.CalibrationNode, nullptr);
    ASSERT_NE(set.StoffPara, nullptr);
    // Para_STOFF has address 18, which is word 9 at two bytes a word; its value 2 selects the
    // second curve.
    EXPECT_EQ(set.GetActiveCurve(), 2);
    EXPECT_EQ(GetNodeText(set.CurrentCurveNode), "akt. Messung:Kurve 2");
    EXPECT_GT(set.CurrentCurveNode->childCount(), 0);

    const QTreeWidgetItem* branch = set.CalibrationNode;
    ASSERT_EQ(set.SetParaNodeCount, 3);
    // The set's own three parameters come first, then the 1:1 entry and the three curves.
    ASSERT_EQ(branch->childCount(), 3 + 4);
    struct Node {
        const char* text;
        int picture;
        bool parameters;
    };
    // The active curve's entry has no parameters and another picture, since its parameters hang
    // below CurrentCurveNode.
    const Node nodes[] = {
        {"1:1 entsprechend der Subsysteme", 10, true},
        {"Kurve 1", 10, true},
        {"Kurve 2 (siehe: akt. Messung)", 13, false},
        {"Kurve 3", 10, true},
    };
    for (int i = 0; i < 4; ++i) {
        const QTreeWidgetItem* node = branch->child(3 + i);
        EXPECT_EQ(GetNodeText(node), nodes[i].text) << i;
        EXPECT_EQ(NodePicture(node), nodes[i].picture) << i;
        EXPECT_EQ(node->childCount() > 0, nodes[i].parameters) << i;
        // Entry 0 is the 1:1 output and belongs to no curve, so entry i stands for the curve at
        // index i - 1.
        EXPECT_EQ(NodeCurve(node), i == 0 ? nullptr : set.CalibrationSet->Curve(i - 1)) << i;
    }
    // A curve's name parameter shows that curve's name.
    set.CurveInFocus = 3;
    // The address alone does not tell one curve from another. The search is therefore limited to
    // child 6, the entry of curve 3 (3 + 3), while the value itself follows CurveInFocus.
    const CPara* name = set.FindParaByAddress(-7, branch->child(6));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(set.GetParaValue(-7, const_cast<CPara*>(name)), "Kurve 3");

    // Rebuilding after the curves are gone: the flag follows.
    while (set.CalibrationSet->Curves.Count() > 0)
        set.CalibrationSet->DeleteCurve(0);
    // The branch node itself survives the rebuild, so the pointer taken earlier is still used
    // below; only the three parameters and the 1:1 entry remain under it.
    EXPECT_TRUE(set.RebuildCalibrationNode());
    EXPECT_FALSE(set.HasCalibrationSet);
    EXPECT_EQ(branch->childCount(), 3 + 1);
}

TEST_F(ParaTreeTest, FindersAndRowErrors)
{
    // Para_STOFF again needs word 9, hence five parameter lines although the test looks at only
    // one of them.
    CParaSet& set = FileSet("HQT720 1.4.0 2.1 1.4.0", "Para_STOFF=0\r\nPara_TEMP_KR=100\r\nPara_CH_OFF=0\r\n"
                                                      "Para_DAC_MUL=1000\r\nPara_DAC_ADD=0\r\n");
    CPara* stoff = set.FindParaByAddress(18);
    ASSERT_NE(stoff, nullptr);
    EXPECT_EQ(stoff, set.StoffPara);
    EXPECT_EQ(set.FindParaByAddress(4711), nullptr);

    QWidget box;
    stoff->Editor.reset(CInputValue::CreateForPara(&box, 10, 5, 200, *stoff));
    // The lookup goes by the editor's combo box; the widget that contains it belongs to no
    // parameter.
    EXPECT_EQ(set.FindParaOfControl(stoff->Editor->Combo), stoff);
    EXPECT_EQ(set.FindParaOfControl(&box), nullptr);

    // Calling a filled group's builder again adds nothing.
    const int ports = set.PortsNode->childCount();
    // Success is reported even though nothing was added.
    EXPECT_TRUE(set.AddGroupPorts());
    EXPECT_EQ(set.PortsNode->childCount(), ports);

    QTreeWidgetItem parent;
    TStringList row;
    SplitString("*#1.0.0#*#11000", '#', row);
    // A row that ends after its fourth field is too short and is refused.
    EXPECT_THROW(set.AddParaNodes(row, &parent), ERangeError);
    SplitString("*#1.0.0#*#11000#2#x#0", '#', row);
    // The sixth field must be a number, unlike the seventh, which the next row fills with text and
    // which is accepted.
    EXPECT_THROW(set.AddParaNodes(row, &parent), EConvertError);
    SplitString("*#1.0.0#*#11000#2#7#no number#0#0", '#', row);
    set.AddParaNodes(row, &parent);
    // An exact match also shows that the two refused rows left no parameter under parent.
    EXPECT_EQ(Shown(&parent), Expected({11001})) << "a pair id that is not a number counts as 0";
    // This parent is a local node outside roots_, so its children are removed here, while the set
    // their parameters refer to still exists.
    DeleteSetupChildren(&parent);
}

} // namespace
