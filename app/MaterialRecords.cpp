/*
 * Holds material records with three values each, either filled from the constant table or parsed
 * from user texts, and turns the user records back into texts. The parsing constructor reports a
 * bad text by leaving Id at 0, which AddUserRecords checks before it stores a record. Ids of user
 * records are negative. UserRecordEntries tells the two kinds apart by position alone, so
 * AddBuiltInRecords has to fill the empty list before user records are added.
 */
#include "app/MaterialRecords.h"

#include "modules/BasisDefs.h"
#include "modules/MaterialTable.h"
#include "platform/Numbers.h"

#include <algorithm>

namespace {

// Reads the name up to the first single '|' ("||" stands for a '|' of the
// name). Returns false when no '|' ends the name.
bool ReadName(const std::string& text, std::string& name, std::string& rest)
{
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '|') {
            name += text[i];
            continue;
        }
        // Looking one character ahead separates a doubled '|' from the end of the name:
        // "a||b|1|2|3" gives the name "a|b" and the rest "1|2|3".
        if (i + 1 < text.size() && text[i + 1] == '|') {
            name += '|';
            ++i;
            continue;
        }
        rest = text.substr(i + 1);
        return true;
    }
    return false;
}

// The counterpart of ReadName: "a|b" becomes "a||b", so a name containing '|' is read back whole.
std::string EscapeName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        out += c;
        if (c == '|')
            out += '|';
    }
    return out;
}

} // namespace

CCalData::CCalData(int id) : Id(id)
{
    // The table is asked with an unsigned number, so a negative id must not get that far; record 0
    // keeps the initial values of its members.
    if (id < 1)
        return;
    DryDensity = MaterialConstant(static_cast<unsigned int>(id), 0);
    EquilibriumContent = MaterialConstant(static_cast<unsigned int>(id), 1);
    SaturationContent = MaterialConstant(static_cast<unsigned int>(id), 2);
}

CCalData::CCalData(int id, const std::string& text)
{
    // The usual form: name, then three values; further fields are ignored.
    std::string name;
    std::string rest;
    TStringList fields;
    if (ReadName(text, name, rest)) {
        SplitString(rest, '|', fields);
        if (fields.Count() >= 3) {
            Name = name;
            if (ReadValues(fields[0], fields[1], fields[2])) {
                Id = id;
                return;
            }
        }
    }
    // A name with a single '|' in it, as a text typed by the user may hold:
    // the last three fields are the values, everything before them the name.
    SplitString(text, '|', fields);
    // Four fields would be the usual form with a one-part name, hence at least five here.
    // "a|b|1|2|3" fails above because "b" is no number, and here yields the name "a|b" with the
    // values 1, 2 and 3.
    const int count = fields.Count();
    if (count >= 5 && ReadValues(fields[count - 3], fields[count - 2], fields[count - 1])) {
        std::string joined = fields[0];
        for (int i = 1; i < count - 3; ++i)
            joined += "|" + fields[i];
        Name = joined;
        Id = id;
        return;
    }
    // Id 0 is the mark of a rejected text. Name may still be filled from the first attempt, so
    // callers have to test Id.
    Id = 0;
    DryDensity = EquilibriumContent = SaturationContent = 0.0;
}

bool CCalData::ReadValues(const std::string& first, const std::string& second, const std::string& third)
{
    // All three numbers are converted before a member is assigned, so a failed first attempt
    // leaves no half-filled values for the second.
    double values[3];
    if (!TryStrToFloatAnySep(first, values[0]) || !TryStrToFloatAnySep(second, values[1])
        || !TryStrToFloatAnySep(third, values[2]))
        return false;
    DryDensity = values[0];
    EquilibriumContent = values[1];
    SaturationContent = values[2];
    return true;
}

std::string CCalData::WriteToText() const
{
    return EscapeName(Name) + "|" + FloatToStr(DryDensity) + "|" + FloatToStr(EquilibriumContent) + "|"
        + FloatToStr(SaturationContent);
}

bool CCalData::HasEntry(int number) const
{
    // Entries are compared as text, so "07" does not match the number 7.
    const std::string wanted = IntToStr(number);
    for (int i = 0; i < NumberList.Count(); ++i)
        if (NumberList[i] == wanted)
            return true;
    return false;
}

CCalData* CCalDataVector::At(int position) const
{
    if (position < 0 || position >= Count())
        return nullptr;
    // The list keeps ownership. The pointer survives further additions, but not the deletion of
    // its record.
    return records_[static_cast<std::size_t>(position)].get();
}

int CCalDataVector::Add(std::unique_ptr<CCalData> record)
{
    records_.push_back(std::move(record));
    return Count() - 1;
}

bool CCalDataVector::Delete(int position)
{
    if (position < 0 || position >= Count())
        return false;
    // Later records move down by one position, so positions remembered by a caller are out of date
    // afterwards.
    records_.erase(records_.begin() + position);
    return true;
}

void CCalDataVector::AddBuiltInRecords()
{
    for (int id = 0; id < BuiltInCount; ++id)
        Add(std::make_unique<CCalData>(id));
}

int CCalDataVector::AddUserRecords(const std::vector<std::string>& texts, std::vector<std::string>* rejected)
{
    // Numbering starts at -1 on every call, so the list should hold no user records yet, or ids
    // would repeat. A rejected text uses up no id: good, bad, good gives -1 and -2.
    int id = -1;
    int added = 0;
    for (const std::string& text : texts) {
        auto record = std::make_unique<CCalData>(id, text);
        if (record->Id == 0) {
            if (rejected)
                rejected->push_back(text);
            continue;
        }
        Add(std::move(record));
        --id;
        ++added;
    }
    return added;
}

std::vector<std::pair<std::string, std::string>> CCalDataVector::UserRecordEntries() const
{
    std::vector<std::pair<std::string, std::string>> entries;
    // The id goes into the key with its sign, as in "material-1".
    for (int i = BuiltInCount; i < Count(); ++i)
        entries.emplace_back("material" + IntToStr(records_[static_cast<std::size_t>(i)]->Id),
                             records_[static_cast<std::size_t>(i)]->WriteToText());
    return entries;
}

int CCalDataVector::NewUserId() const
{
    auto taken = [this](int id) {
        return std::any_of(records_.begin(), records_.end(), [id](const auto& r) { return r->Id == id; });
    };
    // The limit of -1 keeps the id negative while the list is short. With 16 records the search
    // starts at -3 and goes on to -4 if that is taken, which can happen after a deletion.
    int id = std::min(13 - Count(), -1);
    while (taken(id))
        --id;
    return id;
}
