#pragma once
// One parameter of a parameter set, built from one definition of the
// parameter catalogue (text ids 11000 to 19205): caption id, access level
// and value type, address, file key, mask, option list, default and the
// lists of dependent parameters, '#'-separated. A CPara knows where its
// value lives and how it is shown; reading and storing the value is the
// set's (CParaSet::GetParaValue, CParaSet::StoreParaValue).
//
// Ownership: the tree node carries the CPara as its data; a CPara owns the
// CPara objects of its child nodes (the dependent parameters) and their
// nodes. Its own node is left to whoever deletes the CPara.
#include "platform/StringList.h"
#include "views/InputValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CParaSet;
class QTreeWidgetItem;

enum ParaAccessLevel { ParaLevelNone = 0, ParaLevelUser = 1, ParaLevelProfi = 2, ParaLevelMaster = 3 };

enum ParaValueType {
    ParaTypeNone = 0,
    ParaTypeDez = 1,       // unsigned decimal
    ParaTypeSignedDez = 2, // signed decimal
    ParaTypeHex = 3,
    ParaTypeString = 4,
    ParaTypeBit = 5,       // one bit, 0 or 1
    ParaTypeIndexDez = 6,  // a choice among options, stored decimal
    ParaTypeIndexHex = 7,  // a choice among options, stored hexadecimal in the file
    ParaTypeIndexBit = 8,  // one bit chosen among options
};

// The shape of a parameter's option list.
enum ParaOptionKind {
    ParaOptionsNumbers = 0, // numbers, or no list
    ParaOptionsSingle = 1,  // one item
    ParaOptionsRange = 2,   // minimum, a word, maximum
    ParaOptionsPlain = 3,   // a plain list: the value is the item's position
    ParaOptionsPairs = 4,   // text#value pairs
};

// Tree pictures of parameter nodes.
inline constexpr int ParaPictureEditable = 14;
inline constexpr int ParaPictureReadOnly = 15;

class CPara : public InputValueSource {
public:
    // Parses the definition, builds options and dependent lists, shows the
    // value in the node and builds the dependent children. A caption id,
    // address or dependent id that is not a number, or a bad mask, throws
    // EConvertError.
    CPara(const std::string& definition, CParaSet* owner, QTreeWidgetItem* node);
    // Deletes the children's CPara objects and their nodes.
    ~CPara() override;
    CPara(const CPara&) = delete;
    CPara& operator=(const CPara&) = delete;

    // Rebuilds the option items, reads the value and stores it back, and
    // shows caption and value in the node. index: the numeric value the
    // value text stands for, -1 when there is none.
    void Update(int& index);
    // Rebuilds the option items and the node's text in the current language
    // for the value the set holds, without asking the device again.
    void Relabel();
    // The node shows the caption and the value text the set holds now:
    // value, the text just read or stored. The one way a node gets its
    // text, kept for Relabel. Returns the numeric value the text stands for
    // (see GetValueText), -1 when there is none.
    int ShowValue(const std::string& value);
    // What the tree and the editor show for a value text.
    std::string GetValueText(const std::string& value, int& index) const;
    // Recreates the dependent parameters for the value; true when one of
    // them is editable or has children of its own.
    bool RebuildChildren(int value);
    // Classifies an option list (sets OptionKind; an empty list also sets
    // OptionListId to -1).
    void CheckOptionList(const TStringList& items);
    std::string GetCaption() const;
    std::string GetHint() const;
    // Whether the set's user may change the parameter.
    bool Editable() const;
    // The value of option item i, when it carries one.
    bool ItemValue(int i, int& value) const;

    CParaSet* Owner = nullptr;
    QTreeWidgetItem* Node = nullptr;
    // While constructing: the definition's items; afterwards the option
    // items, with their integer values in ItemValues for pairs.
    TStringList Items;
    std::vector<int> ItemValues;
    int CaptionId = 0;
    ParaAccessLevel Level = ParaLevelNone;
    ParaValueType ValueType = ParaTypeNone;
    bool HasChildren = false;
    int Address = 0;
    std::string DefaultText;
    std::string Name;
    // A text id of 1 or more; -1 computed options; -2 none.
    int OptionListId = -2;
    ParaOptionKind OptionKind = ParaOptionsNumbers;
    uint32_t Mask = 0;
    int BitCount = 0;
    int FirstBit = 0;
    std::vector<std::vector<int>> DependentLists;
    // The editor showing the parameter, owned; none while not shown.
    std::unique_ptr<CInputValue> Editor;

    // What the value editor shows of the parameter.
    std::string EditorCaption() const override { return GetCaption(); }
    const TStringList& EditorItems() const override { return Items; }
    bool EditorItemValue(int index, int& value) const override { return ItemValue(index, value); }
    bool EditorItemsArePositions() const override { return OptionKind == ParaOptionsPlain; }
    bool EditorHasRange() const override
    {
        return (ValueType == ParaTypeDez || ValueType == ParaTypeSignedDez) && Items.Count() == 3;
    }
    std::string EditorValueText() override;
    std::string EditorDefaultText() override;
    bool EditorEnabled() const override { return Editable(); }

private:
    void DeleteChildren();
    // The option items from the catalogue in the current language.
    void BuildItems();
    // The value text the set holds, as last read or stored.
    std::string shownValue_;
};

// The level and type words of a definition's second item.
ParaAccessLevel ParaLevelOfWord(const std::string& word);
ParaValueType ParaTypeOfWord(const std::string& word);
