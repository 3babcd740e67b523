// The identity of a parameter set: parsing the identification text, the
// version test of catalogue group rows, and the values derived from the
// parameter words.
//
// Identification texts come in two forms. The word form, "type firmware
// protocol structure [@derivate@letter]" (e.g. "Kelmo640 1.2 2.1
// 1.3.0@ZPF1@B"), and the older form "type Rev.major.minor.build"
// (e.g. "PQT 720, 3 Rev.1.2.5B"), told apart by "Rev.".
#include "devicesetup/ParaSet.h"
#include "devicesetup/ParaText.h"

#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"

namespace {

// The text before the first separator (all of it without one) and the rest
// behind it.
std::string TakeUpTo(std::string& text, char separator)
{
    // The separator itself is dropped, and without one the rest becomes empty, so a further call
    // returns an empty text. From "1.2.5B", two calls with '.' return "1" and "2" and leave "5B".
    const size_t at = text.find(separator);
    std::string head = text.substr(0, at);
    text = at == std::string::npos ? std::string() : text.substr(at + 1);
    return head;
}

// A version part with its letter: a last 'U' sets suffixU, a last 'B'
// clears it; the letter is removed before the number is read.
int32_t LetteredNumber(std::string text, bool& suffixU)
{
    // A text with neither letter leaves suffixU as it was, so a letter found on an earlier version
    // part survives a later part without one.
    if (!text.empty() && (text.back() == 'U' || text.back() == 'B')) {
        suffixU = text.back() == 'U';
        text.pop_back();
    }
    return StrToInt(text);
}

// A version field of a group row: two or three numbers separated by '.';
// "*" stands for the highest version.
ParaVersionNumber RowVersion(const std::string& field)
{
    ParaVersionNumber version;
    // 9999 has to stay above every real version number, because MatchesVersionRange compares the
    // fields as plain numbers.
    if (field == "*") {
        version.Major = version.Minor = version.Build = 9999;
        return version;
    }
    TStringList parts;
    SplitString(field, '.', parts);
    if (parts.Count() < 2 || parts.Count() > 3)
        throw EConvertError("bad version range '" + QuotedPiece(field) + "'");
    version.Major = StrToInt(parts[0]);
    version.Minor = StrToInt(parts[1]);
    // A missing build counts as 0, also in an upper bound: a row that ends at "2.1" no longer
    // serves 2.1.1.
    version.Build = parts.Count() == 3 ? StrToInt(parts[2]) : 0;
    return version;
}

} // namespace

// Everything derived from the text is reset first, so nothing of an earlier identification remains
// when the new one lacks a part. The result is true for both forms.
bool CParaSet::ParseIdentification()
{
    DeviceType.clear();
    DerivateName.clear();
    // A major of -1 means that no version was found. It lies below any row range starting at 0 or
    // higher, so such rows do not match a set without a structure version.
    ParaVersion = {-1, -1, 0};
    ProtocolVersion = {-1, -1, 0};
    SwVersion = {-1, -1, 0};
    VersionSuffixU = false;
    CalSetRevision = 1;
    CalSetCount = 0;
    // The prefix is removed from the member itself, so later readers of Identification see the
    // text without it. A text shorter than the prefix simply compares unequal.
    if (Identification.compare(0, 11, "SW_Version=") == 0)
        Identification.erase(0, 11);

    const size_t rev = Identification.find("Rev.");
    if (rev != std::string::npos)
        ParseRevForm(Identification.substr(0, rev), Identification.substr(rev + 4));
    else
        ParseWordForm();
    // This has to follow the parsing, which sets DeviceType, and precede any row search, since
    // FindGroupRow compares the type name exactly.
    CanonicalDeviceType();
    return true;
}

// For "PQT 720, 3 Rev.1.2.5B" the head is "PQT 720, 3 " and the tail "1.2.5B". The result is
// version 1.2.5, no U suffix and type "PQT 720".
void CParaSet::ParseRevForm(const std::string& head, const std::string& tail)
{
    std::string rest = tail;
    const int32_t major = StrToInt(TrimmedText(TakeUpTo(rest, '.')));
    const int32_t minor = StrToInt(TrimmedText(TakeUpTo(rest, '.')));
    int32_t build = 0;
    const size_t at = rest.find('@');
    // A tail such as "1.2.5@ZPF1@U" carries the derivate between the two '@' and the letter behind
    // the second: build 5, derivate "ZPF1", U suffix set.
    if (at != std::string::npos) {
        build = StrToInt(TrimmedText(rest.substr(0, at)));
        const size_t second = rest.find('@', at + 1);
        if (second != std::string::npos) {
            DerivateName = rest.substr(at + 1, second - at - 1);
            VersionSuffixU = second + 1 < rest.size() && rest[second + 1] == 'U';
        }
    } else {
        TStringList words;
        SplitString(rest, ' ', words);
        if (words.Count() > 0 && !words[0].empty()) {
            // The last character is taken as the letter and the number is what stands before it,
            // so "12U" gives build 12 and sets the suffix.
            const std::string& word = words[0];
            build = StrToInt(word.substr(0, word.size() - 1));
            VersionSuffixU = word.back() == 'U';
        }
    }
    ParaVersion = {major, minor, build};
    // This form has a single version, which therefore serves as firmware and as structure version;
    // the protocol is fixed at 2.1.
    SwVersion = ParaVersion;
    ProtocolVersion = {2, 1, 0};

    const size_t headAt = head.find('@');
    // A derivate in the head replaces one found in the tail. "PQT@ZPF1@ " gives type "PQT"; behind
    // the first '@', "ZPF1@ " loses its last character and is then cut at the next '@' to "ZPF1".
    if (headAt != std::string::npos) {
        DeviceType = head.substr(0, headAt);
        std::string derivate = head.substr(headAt + 1);
        if (!derivate.empty())
            derivate.pop_back(); // the head's last character
        if (derivate.find('@') != std::string::npos)
            derivate = TrimmedText(derivate.substr(0, derivate.find('@')));
        DerivateName = derivate;
    } else {
        DeviceType = TrimmedText(head);
    }
    const size_t comma = DeviceType.find(',');
    if (comma != std::string::npos)
        DeviceType.erase(comma);
}

// Words are counted from v, the index of the type word: firmware at v + 1, protocol at v + 2,
// structure at v + 3 and derivate at v + 4. Words missing at the end leave the reset values in
// place.
void CParaSet::ParseWordForm()
{
    SwVersionText.clear();
    TStringList words;
    SplitString(Identification, ' ', words);
    auto wordAt = [&](int i) -> const std::string* { return i >= 0 && i < words.Count() ? &words[i] : nullptr; };

    // A first word that reads as a version has no type in front of it.
    int v = 0;
    if (const std::string* first = wordAt(0)) {
        int number = 0;
        const size_t dot = first->find('.');
        // With v at -1 the firmware is looked for in word 0, so "1.2 2.1 1.3.0" reads as firmware
        // 1.2, protocol 2.1 and structure 1.3.0 with an empty type.
        if (dot != std::string::npos && TryStrToInt(first->substr(0, dot), number))
            v = -1;
        else
            DeviceType = *first;
    }

    if (const std::string* firmware = wordAt(v + 1)) {
        TStringList parts;
        SplitString(*firmware, '.', parts);
        int32_t* fields[] = {&SwVersion.Major, &SwVersion.Minor, &SwVersion.Build};
        for (int i = 0; i < 3; ++i) {
            int number = 0;
            // A firmware part that is not a number is collected in SwVersionText instead of ending
            // the parse.
            if (i < parts.Count() && !TryStrToInt(parts[i], number))
                SwVersionText += parts[i];
            *fields[i] = i < parts.Count() ? number : 0;
        }
    }

    if (const std::string* protocol = wordAt(v + 2)) {
        TStringList parts;
        SplitString(*protocol, '.', parts);
        if (parts.Count() > 0)
            ProtocolVersion.Major = StrToInt(parts[0]);
        if (parts.Count() > 1)
            ProtocolVersion.Minor = StrToInt(parts[1]);
    }

    if (wordAt(v + 3)) {
        // A derivate attached to the structure word is split off into a word of its own, so that
        // the code below handles both spellings alike: "1.3.0@ZPF1@B" becomes "1.3.0" followed by
        // "@ZPF1@B".
        TStringList atParts;
        SplitString(words[v + 3], '@', atParts);
        if (atParts.Count() >= 2) {
            std::string derivate = "@" + atParts[1] + "@";
            if (atParts.Count() > 2)
                derivate += atParts[2];
            words.Put(v + 3, atParts[0]);
            words.Insert(v + 4, derivate);
        }
        TStringList parts;
        SplitString(words[v + 3], '.', parts);
        if (parts.Count() > 0)
            ParaVersion.Major = StrToInt(parts[0]);
        // The minor is read before the build, so a letter on the build decides when both parts
        // have one.
        if (parts.Count() > 1)
            ParaVersion.Minor = LetteredNumber(parts[1], VersionSuffixU);
        ParaVersion.Build = parts.Count() > 2 ? LetteredNumber(parts[2], VersionSuffixU) : 0;
    }

    if (const std::string* derivateWord = wordAt(v + 4); derivateWord && derivateWord->find('@') != std::string::npos) {
        // The leading '@' goes first, then the closing '@' with or without its letter: "@ZPF1@B"
        // becomes "ZPF1@B" and then "ZPF1". When a second '@' is present, its ending also
        // overrides a suffix read from the version parts.
        std::string derivate = derivateWord->substr(1);
        if (derivate.find('@') != std::string::npos) {
            const std::string trimmed = TrimmedText(derivate);
            VersionSuffixU = trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "@U") == 0;
            if (!derivate.empty() && derivate.back() == '@')
                derivate.pop_back();
            else if (derivate.size() >= 2 && derivate[derivate.size() - 2] == '@')
                derivate.erase(derivate.size() - 2);
        }
        DerivateName = derivate;
    }
}

std::string CanonicalDeviceTypeName(const std::string& type)
{
    // The list alternates names and numbers. Types sharing a number are one kind, and the first
    // name listed with it is the canonical one: in "A#7#B#7", "B" becomes "A". An unlisted type is
    // returned unchanged.
    TStringList types;
    SplitString(GetText(CParaSet::DeviceTypeListText), '#', types);
    for (int i = 0; i + 1 < types.Count(); i += 2) {
        if (types[i] != type)
            continue;
        for (int j = 0; j + 1 < types.Count(); j += 2)
            if (types[j + 1] == types[i + 1])
                return types[j];
    }
    return type;
}

int DeviceTypePicture(const std::string& type)
{
    TStringList types;
    SplitString(GetText(CParaSet::DeviceTypeListText), '#', types);
    for (int i = 0; i + 1 < types.Count(); i += 2) {
        int picture = 0;
        // An entry whose number cannot be read is passed over and the search goes on; -1 means
        // that no usable entry was found.
        if (types[i] == type && TryStrToInt(types[i + 1], picture))
            return picture;
    }
    return -1;
}

void CParaSet::CanonicalDeviceType()
{
    DeviceType = CanonicalDeviceTypeName(DeviceType);
}

bool CParaSet::MatchesVersionRange(const TStringList& fields) const
{
    // Fields 1 and 2 hold the lowest and highest version, both inclusive. Minor and build matter
    // only where the major equals that bound: for 1.2 to 2.0, version 1.3.0 matches, while 2.0.1
    // exceeds the upper bound.
    if (fields.Count() < 3)
        throw ERangeError("group row without a version range");
    const ParaVersionNumber from = RowVersion(fields[1]);
    const ParaVersionNumber to = RowVersion(fields[2]);
    const ParaVersionNumber& v = ParaVersion;
    if (from.Major > v.Major || to.Major < v.Major)
        return false;
    if (to.Major == v.Major && (to.Minor < v.Minor || (to.Minor == v.Minor && to.Build < v.Build)))
        return false;
    if (from.Major == v.Major && (from.Minor > v.Minor || (from.Minor == v.Minor && from.Build > v.Build)))
        return false;
    return true;
}

bool CParaSet::RowHasParameters(int firstId) const
{
    TStringList fields;
    int count = 0;
    // Field 4 is the count that AddParaNodes reads too. Here a missing or unreadable count just
    // means no parameters, and no nodes are made.
    return FindGroupRow(firstId, fields) && fields.Count() > 4 && TryStrToInt(TrimmedText(fields[4]), count) && count >= 1;
}

unsigned CParaSet::GetPrimaryQuantity() const
{
    // From structure version 1.2 on, the quantity is in bits 8 to 15 of word 5, so 0x0300 gives 3;
    // earlier structures have quantity 1. An unread word must be caught before the shift, or its
    // marker would pass for a quantity.
    const bool wordQuantity = ParaVersion.Major > 1 || (ParaVersion.Major == 1 && ParaVersion.Minor >= 2);
    if (!wordQuantity)
        return 1;
    if (Words.size() <= 5 || Words[5] == PARA_WORD_UNREAD)
        return 0;
    return (static_cast<uint32_t>(Words[5]) >> 8) & 0xFF;
}

int32_t CParaSet::GetActiveCurve() const
{
    // The low 16 bits are the curve number. The tree takes 0 as the first curve option and n as
    // entry n - 1 of the calibration set, so an unread word looks like the first option.
    if (Words.size() <= 9 || Words[9] == PARA_WORD_UNREAD)
        return 0;
    return Words[9] & 0xFFFF;
}
