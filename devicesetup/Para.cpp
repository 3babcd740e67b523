#include "devicesetup/Para.h"

#include "app/Optionen.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ParaText.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"

#include <QTreeWidgetItem>

#include <bit>
#include <memory>

namespace {

bool IsInteger(const std::string& text)
{
    int value = 0;
    return TryStrToInt(text, value);
}

// Parameters the user may not change stay out of the tree while the
// settings say so.
bool ShowOnlyChangeable()
{
    return !Optionen || Optionen->ShowOnlyChangeable != 0;
}

} // namespace

ParaAccessLevel ParaLevelOfWord(const std::string& word)
{
    if (word == "User")
        return ParaLevelUser;
    if (word == "Profi")
        return ParaLevelProfi;
    if (word == "Master")
        return ParaLevelMaster;
    return ParaLevelNone;
}

ParaValueType ParaTypeOfWord(const std::string& word)
{
    static const char* const words[] = {"None", "Dez", "SignedDez", "Hex", "String",
                                        "Bit", "IndexDez", "IndexHex", "IndexBit"};
    for (int i = 0; i < 9; ++i)
        if (word == words[i])
            return static_cast<ParaValueType>(i);
    return ParaTypeNone;
}

CPara::CPara(const std::string& definition, CParaSet* owner, QTreeWidgetItem* node) : Owner(owner), Node(node)
{
    SplitString(definition, '#', Items);
    auto item = [this](int i) { return i < Items.Count() ? Items[i] : std::string(); };
    CaptionId = StrToInt(TrimmedText(item(0)));
    const std::string levelAndType = item(1);
    const size_t underscore = levelAndType.find('_');
    Level = ParaLevelOfWord(levelAndType.substr(0, underscore));
    ValueType = underscore == std::string::npos ? ParaTypeNone : ParaTypeOfWord(levelAndType.substr(underscore + 1));
    Address = StrToInt(TrimmedText(item(2)));
    // The name of the curve the device measures with is not changed here.
    if (Address == -7 && Owner && Owner->GetActiveCurve() == Owner->CurveInFocus)
        Level = ParaLevelNone;
    // The curve header at the end of the parameter block has no room for a
    // unit: the one shown there is fixed, and an entry would reach no device.
    if (Address == -5 && Owner && Owner->CurveInFocus == 0)
        Level = ParaLevelNone;
    if (Items.Count() >= 4)
        Name = Items[3];
    if (Name == "Para_STOFF" && Owner)
        Owner->StoffPara = this;

    const int count = Items.Count();
    // A read-only parameter has its mask too: without it a serial number
    // in table 0 (Para_SNr1) would always show 0.
    if ((ValueType != ParaTypeString || Address >= 0) && count > 4) {
        const std::string mask = TrimmedText(Items[4]);
        Mask = static_cast<uint32_t>(hexstring2long(mask));
        if (Mask != 0) {
            BitCount = std::popcount(Mask);
            FirstBit = std::countr_zero(Mask);
        }
        // A bit parameter's file text is as wide as its mask's digits.
        if (ValueType == ParaTypeBit || ValueType == ParaTypeIndexBit)
            BitCount = 4 * static_cast<int>(mask.size());
    } else if (ValueType == ParaTypeString && Level != ParaLevelNone && count > 4) {
        Mask = static_cast<uint32_t>(StrToInt(TrimmedText(Items[4])));
    }
    if (Level != ParaLevelNone && count > 6)
        DefaultText = TrimmedText(Items[6]);

    if (Level != ParaLevelNone && count > 5 && ValueType != ParaTypeString) {
        OptionListId = StrToInt(TrimmedText(Items[5]));
        if (OptionListId < 1) {
            if (Owner)
                Owner->HandleSpecialPara(1, this);
        } else {
            TStringList options;
            SplitString(GetText(OptionListId), '#', options);
            CheckOptionList(options);
        }
    } else {
        OptionListId = -2;
    }

    if (Level != ParaLevelNone) {
        for (int i = 7; i < count; ++i) {
            TStringList entries;
            SplitString(GetText(StrToInt(TrimmedText(Items[i]))), '#', entries);
            std::vector<int> list;
            for (int k = 0; k < entries.Count(); ++k)
                list.push_back(StrToInt(TrimmedText(entries[k])));
            DependentLists.push_back(list);
        }
    }

    int index = -1;
    Update(index);
    SetNodePara(Node, this);
    HasChildren = RebuildChildren(index);
}

CPara::~CPara()
{
    Editor.reset();
    DeleteChildren();
    // The node may outlive its parameter; it must not point at it then.
    if (Node && NodePara(Node) == this)
        SetNodePara(Node, nullptr);
}

std::string CPara::EditorValueText()
{
    int index = -1;
    return GetValueText(Owner ? Owner->GetParaValue(Address, this) : std::string(), index);
}

std::string CPara::EditorDefaultText()
{
    int index = -1;
    return GetValueText(DefaultText, index);
}

void CPara::DeleteChildren()
{
    if (!Node)
        return;
    while (Node->childCount() > 0) {
        std::unique_ptr<QTreeWidgetItem> child(Node->takeChild(Node->childCount() - 1));
        TakeNodePara(child.get()).reset();
    }
}

void CPara::CheckOptionList(const TStringList& items)
{
    const int n = items.Count();
    auto integer = [&items](int i) { return IsInteger(items[i]); };
    if (n == 0) {
        OptionListId = -1;
        OptionKind = ParaOptionsNumbers;
    } else if (n == 1) {
        OptionKind = ParaOptionsSingle;
    } else if (n == 2) {
        OptionKind = integer(0) || integer(1) ? ParaOptionsNumbers : ParaOptionsPlain;
    } else if (n == 3) {
        if (integer(0) && integer(2))
            OptionKind = integer(1) ? ParaOptionsNumbers : ParaOptionsRange;
        else
            OptionKind = ParaOptionsPlain;
    } else if (n % 2 == 0) {
        OptionKind = integer(0) ? ParaOptionsNumbers : integer(1) ? ParaOptionsPairs : ParaOptionsPlain;
    } else {
        OptionKind = integer(0) || integer(1) ? ParaOptionsNumbers : ParaOptionsPlain;
    }
}

void CPara::Update(int& index)
{
    BuildItems();
    std::string value;
    if (Owner) {
        value = Owner->GetParaValue(Address, this);
        Owner->StoreParaValue(Address, this, value);
    }
    index = ShowValue(value);
}

int CPara::ShowValue(const std::string& value)
{
    shownValue_ = value;
    int index = -1;
    const std::string shown = GetValueText(value, index);
    if (Node)
        SetNodeText(Node, GetCaption() + shown);
    return index;
}

void CPara::Relabel()
{
    // The languages' tables may shape a list differently (pairs in one,
    // plain items in the other).
    if (Level != ParaLevelNone && OptionListId >= 1) {
        TStringList options;
        SplitString(GetText(OptionListId), '#', options);
        if (options.Count() > 0)
            CheckOptionList(options);
    }
    BuildItems();
    ShowValue(shownValue_);
}

void CPara::BuildItems()
{
    Items.Clear();
    ItemValues.clear();
    if (Level != ParaLevelNone && OptionListId != -2) {
        std::string text;
        if (OptionListId == -1) {
            if (Owner)
                Owner->HandleSpecialPara(0, this, &text);
        } else {
            text = GetText(OptionListId);
        }
        TStringList options;
        SplitString(text, '#', options);
        if (OptionKind == ParaOptionsPairs) {
            for (int k = 0; k + 1 < options.Count(); k += 2) {
                Items.Add(options[k]);
                ItemValues.push_back(StrToInt(TrimmedText(options[k + 1])));
            }
        } else {
            Items = options;
        }
    }
}

bool CPara::ItemValue(int i, int& value) const
{
    if (i < 0 || i >= static_cast<int>(ItemValues.size()))
        return false;
    value = ItemValues[static_cast<size_t>(i)];
    return true;
}

std::string CPara::GetValueText(const std::string& value, int& index) const
{
    std::string special;
    if (Owner && Owner->HandleSpecialPara(2, const_cast<CPara*>(this), &special))
        return special;
    const bool indexType =
        ValueType == ParaTypeIndexDez || ValueType == ParaTypeIndexHex || ValueType == ParaTypeIndexBit;
    index = -1;
    if (indexType && (OptionKind == ParaOptionsPlain || OptionKind == ParaOptionsPairs) && value != "?") {
        int number = 0;
        if (TryStrToInt(value, number))
            index = number;
    }
    if (index >= 0) {
        if (OptionKind == ParaOptionsPairs) {
            for (size_t i = 0; i < ItemValues.size(); ++i)
                if (ItemValues[i] == index)
                    return Items[static_cast<int>(i)];
            return value + "?";
        }
        return index < Items.Count() ? Items[index] : std::string("?");
    }
    return value;
}

bool CPara::Editable() const
{
    // A word of the set's curve jump table holds a curve's address, whatever
    // the catalogue calls it: an edit would point the device at no curve.
    // A word whose place in the device is not known is never offered.
    return Level != ParaLevelNone && Owner && Owner->UserLevel >= Level && !Owner->InCurveJumpTable(Address)
           && Owner->DeviceAddressKnown(Address);
}

bool CPara::RebuildChildren(int value)
{
    if (!Node)
        return false;
    DeleteChildren();
    bool result = false;
    for (const std::vector<int>& list : DependentLists) {
        const int position = list.size() == 1 ? 0 : value;
        if (position < 0 || position >= static_cast<int>(list.size()) || list[static_cast<size_t>(position)] == 0)
            continue;
        // Both are held here until the child is kept: then the node carries
        // the child and this node the child's node.
        auto childNode = std::make_unique<QTreeWidgetItem>(Node);
        SetNodeText(childNode.get(), "?");
        auto child = std::make_unique<CPara>(GetText(list[static_cast<size_t>(position)]), Owner, childNode.get());
        // A child that needs more than its parent (or has no level) is
        // dropped while the settings ask for changeable parameters only,
        // unless it leads to others. The measure is the parent's level, not
        // the user's: below a Profi parameter a Master child is left out
        // for every user, also for a Master.
        const bool aboveParent = child->Level > Level || child->Level == ParaLevelNone;
        if (aboveParent && ShowOnlyChangeable() && !child->HasChildren)
            continue;
        const int picture = child->Editable() ? ParaPictureEditable : ParaPictureReadOnly;
        SetNodePicture(childNode.get(), picture);
        result = result || child->HasChildren || picture == ParaPictureEditable;
        (void)child.release();
        (void)childNode.release();
    }
    return result;
}

std::string CPara::GetCaption() const
{
    const std::string text = GetText(CaptionId);
    const size_t hash = text.find('#');
    return hash == std::string::npos ? std::string() : text.substr(0, hash);
}

std::string CPara::GetHint() const
{
    const std::string text = GetText(CaptionId);
    const size_t hash = text.find('#');
    return hash == std::string::npos ? text : text.substr(hash + 1);
}
