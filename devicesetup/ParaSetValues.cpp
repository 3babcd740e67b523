// Parameter values of a set: where a parameter's value lives (a pseudo
// value, bits of a word of the parameter block or of table 0, a field of the
// calibration curve in focus, a line of the parameter file), reading it on
// demand and storing it back, and the parameters with computed options.
//
// A parameter's bits are (word AND mask) >> first bit. A parameter whose
// bits reach past bit 15 spans two words: in the parameter block the word
// at the lower address is the high half, in table 0 the low half; the value
// is kept in the first word's cell.
#include "devicesetup/ParaSet.h"
#include "devicesetup/ParaText.h"

#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/Para.h"
#include "devicesetup/SetupTreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/QuantityCatalogue.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/InputHold.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/WidgetText.h"

#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int CurveTextId = 5823;
constexpr int OneToOneTextId = 5828;
constexpr int CurveDirectionTextId = 13054;
constexpr int Table0First = -2000;
constexpr int Table0Last = -2039;

std::string Unsigned(uint32_t value)
{
    return std::to_string(value);
}

std::string Signed(int32_t value)
{
    return std::to_string(value);
}

bool IsWide(const CPara& p)
{
    return p.BitCount + p.FirstBit > 16;
}

[[noreturn]] void BadNumber(const CPara& p, const std::string& text)
{
    throw EConvertError((p.Name.empty() ? std::string("parameter") : p.Name) + ": '" + text
                        + "' is not a valid value");
}

// A hexadecimal text of the parameter.
uint32_t HexOf(const CPara& p, const std::string& text)
{
    try {
        return static_cast<uint32_t>(hexstring2long(text));
    } catch (const EConvertError&) {
        BadNumber(p, text);
    }
}

// A decimal text of 32 bits at most: negative texts keep their two's
// complement, texts above 2147483647 read unsigned; a real number is rounded.
uint32_t DecimalOf(const CPara& p, const std::string& text)
{
    long long value = 0;
    if (TryStrToInt64(TrimmedText(text), value) && value >= INT32_MIN && value <= UINT32_MAX)
        return static_cast<uint32_t>(value);
    double real = 0;
    if (TryStrToFloatAnySep(TrimmedText(text), real) && real >= INT32_MIN && real <= UINT32_MAX
        && TruncFits(std::round(real), value))
        return static_cast<uint32_t>(value);
    BadNumber(p, text);
}

// The parameter whose type writes the file line of p's key: a dependent
// parameter that shares its key with the parameter it depends on (the
// filter's "number of values", a decimal low byte below the filter's
// hexadecimal choice) writes and reads the line as that one does, so that
// the line holds the whole word in one form, whatever was edited last.
const CPara& LineOwner(const CPara& p)
{
    const CPara* owner = &p;
    for (const QTreeWidgetItem* node = p.Node ? p.Node->parent() : nullptr; node; node = node->parent()) {
        const CPara* above = NodePara(node);
        if (!above || above->Name != p.Name)
            break;
        owner = above;
    }
    return *owner;
}

// The word cell a parameter-file value gives a file set: decimal types
// rounded, hexadecimal types read as hexadecimal; none for other types or
// an empty text.
std::optional<uint32_t> FileCell(const CPara& p, const std::string& source)
{
    if (source.empty() || source == "?")
        return std::nullopt;
    switch (LineOwner(p).ValueType) {
    case ParaTypeDez:
    case ParaTypeSignedDez:
    case ParaTypeIndexDez: return DecimalOf(p, source);
    case ParaTypeHex:
    case ParaTypeIndexHex: return HexOf(p, source);
    default: return std::nullopt;
    }
}

bool IsBitType(ParaValueType type)
{
    return type == ParaTypeBit || type == ParaTypeIndexBit;
}

// Whether a parameter-file text reads as a value of p: a number where the
// line holds one (in the form of the parameter that writes the line), a
// hexadecimal number where p shows one, a string of '0' and '1' where the
// line holds bits.
bool FileTextReads(const CPara& p, const std::string& text)
{
    if (IsBitType(LineOwner(p).ValueType) || IsBitType(p.ValueType))
        return text == "?" || (!text.empty() && text.find_first_not_of("01") == std::string::npos);
    try {
        FileCell(p, text);
        const bool hex = p.ValueType == ParaTypeHex || p.ValueType == ParaTypeIndexHex;
        if (hex && !text.empty() && text != "?")
            HexOf(p, text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

std::string Formatted(const CPara& p, const std::optional<uint32_t>& raw, const std::string& source)
{
    const uint32_t mask = p.Mask;
    const int shift = p.FirstBit;
    const bool sourceValue = !source.empty() && source != "?";
    switch (p.ValueType) {
    case ParaTypeNone: return "";
    case ParaTypeDez:
    case ParaTypeIndexDez: return raw ? Unsigned((*raw & mask) >> shift) : source;
    case ParaTypeSignedDez: {
        if (!raw)
            return source;
        const uint32_t bits = (*raw & mask) >> shift;
        int sign = -1;
        for (int b = 27; b >= 0; --b) {
            if (mask & (1u << b)) {
                sign = b;
                break;
            }
        }
        if (sign >= 0 && (*raw & (1u << sign)))
            return Signed(static_cast<int32_t>(~mask + bits));
        return Unsigned(bits);
    }
    case ParaTypeHex:
        if (raw)
            return Long2HexString(static_cast<int32_t>((*raw & mask) >> shift), p.BitCount / 4);
        if (sourceValue)
            return Long2HexString(static_cast<int32_t>((HexOf(p, source) & mask) >> shift), p.BitCount / 4);
        return source;
    case ParaTypeIndexHex:
        if (raw)
            return Unsigned((*raw & mask) >> shift);
        if (sourceValue)
            return Unsigned((HexOf(p, source) & mask) >> shift);
        return source;
    case ParaTypeString: return source;
    case ParaTypeBit:
    case ParaTypeIndexBit: {
        if (raw)
            return ((*raw & mask) >> shift) != 0 ? "1" : "0";
        if (!sourceValue)
            return "";
        const long long at = static_cast<long long>(source.size()) - shift - 1;
        return at >= 0 && source[static_cast<size_t>(at)] == '1' ? "1" : "0";
    }
    }
    return "";
}

// The curve field that a curve-header address stands for.
int* CurveField(CCalibrationCurve& curve, int address)
{
    switch (address) {
    case -41: return &curve.MeasuringMode;
    case -35: return &curve.Divisor;
    case -33: return &curve.TempSetPoint;
    case -31: return &curve.Filter;
    case -29: return &curve.Operand3;
    case -27: return &curve.CurveInfo;
    case -25: return &curve.LanguageWord;
    case -23: return &curve.Operand1;
    case -21: return &curve.Operand2;
    case -19: return &curve.DacStart;
    case -17: return &curve.DacRange;
    case -15: return &curve.Frequency;
    case -13: return &curve.PointCount;
    default: return nullptr;
    }
}

// The other spelling of a key ("Para_" and "PARA_" name the same parameter
// in the two languages' catalogues).
std::string OtherSpelling(const std::string& key)
{
    if (key.compare(0, 5, "Para_") == 0)
        return "PARA_" + key.substr(5);
    if (key.compare(0, 5, "PARA_") == 0)
        return "Para_" + key.substr(5);
    return key;
}

} // namespace

bool CParaSet::FileValue(const std::string& key, std::string& value, int* lineNumber) const
{
    if (key.empty())
        return false;
    const std::string other = OtherSpelling(key);
    for (int i = 1; i < ParaLines.Count(); ++i) {
        const std::string& line = ParaLines[i];
        const size_t equals = line.find('=');
        const std::string lineKey = line.substr(0, equals);
        if (lineKey != key && lineKey != other)
            continue;
        if (equals == std::string::npos)
            return false;
        const std::string text = TrimmedText(line.substr(equals + 1));
        if (!text.empty()) {
            value = text;
            if (lineNumber)
                *lineNumber = i + 1;
            return true;
        }
    }
    return false;
}

bool CParaSet::ReadableFileValue(const CPara& p, std::string& value)
{
    int line = 0;
    std::string text;
    if (!FileValue(p.Name, text, &line))
        return false;
    if (!FileTextReads(p, text)) {
        NoteUnreadableLine(line);
        return false;
    }
    value = text;
    return true;
}

void CParaSet::NoteUnreadableLine(int lineNumber)
{
    if (lineNumber < 1 || lineNumber > ParaLines.Count())
        return;
    // The line as a message quotes it: a piece of it, whatever the file holds.
    const std::string fault = IntToStr(lineNumber) + ": " + QuotedPiece(ParaLines[lineNumber - 1]);
    if (std::find(UnreadableFileValues.begin(), UnreadableFileValues.end(), fault) == UnreadableFileValues.end())
        UnreadableFileValues.push_back(fault);
}

void CParaSet::SetFileValue(const std::string& key, const std::string& value)
{
    if (key.empty())
        return;
    const std::string other = OtherSpelling(key);
    for (int i = 1; i < ParaLines.Count(); ++i) {
        const std::string& line = ParaLines[i];
        const std::string lineKey = line.substr(0, line.find('='));
        if (lineKey == key || lineKey == other) {
            ParaLines.Put(i, lineKey + "=" + TrimmedText(value));
            return;
        }
    }
    ParaLines.Add(key + "=" + TrimmedText(value));
}

std::string CParaSet::FirstCurveOption() const
{
    if (DeviceType == "PQT720") {
        const int quantity = static_cast<int>(GetPrimaryQuantity());
        return Optionen ? Optionen->GetQuantityText(quantity, 1) : LookupQuantityText(quantity, 1, 0);
    }
    return GetText(OneToOneTextId);
}

bool CParaSet::ReadDeviceValue(int address, bool wide, bool lowFirst, uint32_t& value, int& error)
{
    error = 0;
    if (!Port || address < 0 || address > 0xFFFF)
        return false;
    // The requests let pending messages through; the user's clicks and keys
    // wait meanwhile, so that nothing frees this set or its branch (read
    // again, delete) while its value is asked for.
    const UserInputHold hold;
    if (!OwnDeviceAnswers()) {
        error = ErrorCode::NotExecuted;
        return false;
    }
    const auto word = [&](int at, uint16_t& read) {
        return ReadRepeated(error, [&](int& e) { return Port->ReadWord(e, static_cast<uint16_t>(at), read); });
    };
    uint16_t first = 0;
    if (!word(address, first))
        return false;
    if (!wide) {
        value = first;
        return true;
    }
    uint16_t second = 0;
    if (address + 2 > 0xFFFF || !word(address + 2, second))
        return false;
    value = lowFirst ? first + (static_cast<uint32_t>(second) << 16) : (static_cast<uint32_t>(first) << 16) + second;
    return true;
}

bool CParaSet::OwnDeviceAnswers()
{
    if (ownDeviceScopes_ > 0)
        return true;
    std::string refusal;
    if (SetDeviceOnLine(*this, refusal))
        return true;
    LineRefusal = refusal;
    return false;
}

uint32_t CParaSet::WithEntries(const int32_t* cell, uint32_t value)
{
    const auto entered = UnreadEntries.find(cell);
    if (entered == UnreadEntries.end())
        return value;
    value = (value & ~entered->second.mask) | entered->second.bits;
    UnreadEntries.erase(entered);
    return value;
}

bool CParaSet::ReadEnteredWord(int32_t& cell, int deviceAddress, bool wide, bool lowFirst, int& error)
{
    uint32_t value = 0;
    if (!ReadDeviceValue(deviceAddress, wide, lowFirst, value, error))
        return false;
    cell = static_cast<int32_t>(WithEntries(&cell, value));
    return true;
}

std::string CParaSet::GetParaValue(int address, CPara* p)
{
    switch (address) {
    case -1007: return CalibrationSetName;
    case -1006: return IntToStr(ProtocolVersion.Major) + "." + IntToStr(ProtocolVersion.Minor);
    case -1005: {
        int error = 0;
        std::string text;
        const UserInputHold hold; // as in ReadDeviceValue
        if (Port && Port->Connected && OwnDeviceAnswers()
            && ReadRepeated(error, [&](int& e) { return Port->ReadIdentification(e, text); }))
            return text;
        return "???";
    }
    case -1004: return DerivateName;
    case -1003: {
        std::string text = IntToStr(ParaVersion.Major) + "." + IntToStr(ParaVersion.Minor);
        if (ParaVersion.Build >= 0)
            text += "." + IntToStr(ParaVersion.Build);
        return text;
    }
    case -1002: {
        std::string text = SwVersionText;
        if (text.empty()) {
            text = IntToStr(SwVersion.Major) + "." + IntToStr(SwVersion.Minor);
            if (SwVersion.Build >= 0)
                text += "." + IntToStr(SwVersion.Build);
        }
        return text + (VersionSuffixU ? "U" : "B");
    }
    case -1001: return DeviceType;
    default: break;
    }
    std::optional<uint32_t> raw;
    std::string source;
    if (!p)
        return "";
    if (address <= -1008 && address >= -1999)
        return Formatted(*p, raw, source);

    // The cell of the word, how to read it from the device, and whether a
    // file set shows its file text rather than the cell.
    int32_t* cell = nullptr;
    int deviceAddress = -1;
    bool lowFirst = false;
    bool fileShowsText = false;
    if (address <= Table0First && address >= Table0Last) {
        cell = &Table0Words[static_cast<size_t>(Table0First - address)];
        if (Table0Address >= 0)
            deviceAddress = Table0Address + 2 * (Table0First - address);
        lowFirst = true;
    } else if (address >= 0) {
        const size_t i = static_cast<size_t>(address / 2);
        if (i < Words.size())
            cell = &Words[i];
        if (BlockStart >= 0)
            deviceAddress = BlockStart + 2 * static_cast<int>(i);
        fileShowsText = true;
    } else if (CurveInFocus == 0) {
        if (address == -5)
            return "[]";
        if (address == -7)
            return FirstCurveOption();
        const long long j = static_cast<long long>(Words.size()) + (address - 1) / 2;
        if (j >= 0 && j < static_cast<long long>(Words.size()))
            cell = &Words[static_cast<size_t>(j)];
        deviceAddress = BlockEnd + address;
    } else if (CurveInFocus >= 1) {
        CCalibrationCurve* curve = CalibrationSet && CalibrationSet->Revision == 1
                                       ? CalibrationSet->Curve(CurveInFocus - 1)
                                       : nullptr;
        if (curve) {
            if (address == -7)
                source = curve->Name;
            else if (address == -5)
                source = curve->Unit;
            else if (int* field = CurveField(*curve, address))
                raw = static_cast<uint32_t>(*field);
        }
        return Formatted(*p, raw, source);
    }
    if (!cell) {
        // A word beyond the cache (a short file, a parameter far up the
        // block): a file set still shows its file value, or the default.
        if (!FilePath.empty() && !ReadableFileValue(*p, source))
            source = p->DefaultText;
        return Formatted(*p, raw, source);
    }

    bool deviceRead = false;
    if (*cell != PARA_WORD_UNREAD)
        raw = static_cast<uint32_t>(*cell);
    if (!FilePath.empty()) {
        // A file line holds the whole word, a default only this field: a
        // default goes to the field's bits, so that it never changes a
        // neighbouring field of the word.
        // A value that is no number of the parameter counts as missing.
        bool fromDefault = false;
        if (!ReadableFileValue(*p, source)) {
            source = p->DefaultText;
            deviceRead = true;
            fromDefault = true;
        }
        // A device's set keeps its words from the device even once saved:
        // the line written for a word it could not read holds the default
        // or an entry, never the device's other bits, so it stays unread
        // and is read below.
        if (*cell == PARA_WORD_UNREAD && FromFile) {
            std::optional<uint32_t> value;
            if (!fromDefault)
                value = FileCell(*p, source);
            else if (!source.empty() && p->ValueType != ParaTypeNone && p->ValueType != ParaTypeString)
                value = static_cast<uint32_t>(
                            static_cast<uint64_t>(p->ValueType == ParaTypeHex ? HexOf(*p, source) : DecimalOf(*p, source))
                            << p->FirstBit)
                        & p->Mask;
            if (value) {
                *cell = static_cast<int32_t>(*value);
                raw = *value;
            }
        }
        // A line written in another parameter's form shows through the cell.
        if (fileShowsText && !(fromDefault && raw) && LineOwner(*p).ValueType == p->ValueType)
            raw.reset();
        if (!FromFile)
            deviceRead = true;
    } else {
        deviceRead = true;
    }
    // A word that could not be read stays unread: it is neither shown nor
    // written back as if the device held 0. What the user entered into it
    // is shown, and goes into the word once it is read.
    int error = 0;
    if (deviceRead && *cell == PARA_WORD_UNREAD && ReadEnteredWord(*cell, deviceAddress, IsWide(*p), lowFirst, error))
        raw = static_cast<uint32_t>(*cell);
    if (*cell == PARA_WORD_UNREAD && !FromFile) {
        // Not the saved file's line either: the device's value is not known.
        if (p->ValueType != ParaTypeString)
            source.clear();
        const auto entered = UnreadEntries.find(cell);
        if (entered != UnreadEntries.end() && (entered->second.mask & p->Mask) == p->Mask)
            raw = entered->second.bits;
    }
    return Formatted(*p, raw, source);
}

void CParaSet::StoreParaValue(int address, CPara* p, const std::string& given, bool entered)
{
    if (!p)
        return;
    if (address <= -1001 && address >= -1999) {
        // The set's file name is a plain name beside the parameter file.
        if (address != -1007 || !IsPlainSetName(given))
            return;
        CalibrationSetName = given;
        if (!FilePath.empty())
            CalibrationSetPath = ExtractFilePath(FilePath) + given + ".hex";
        SetFileValue(p->Name, given);
        return;
    }
    // Only an absent value takes the default; a 0 is a value.
    const std::string value = given.empty() && !p->DefaultText.empty() ? p->DefaultText : given;
    // Nothing known and no default: there is nothing to store.
    if (value.empty() && p->ValueType != ParaTypeString)
        return;
    const uint32_t mask = p->Mask;
    const int shift = p->FirstBit;
    uint32_t bits = 0;
    switch (p->ValueType) {
    case ParaTypeNone: return;
    case ParaTypeString: break;
    case ParaTypeHex: bits = static_cast<uint32_t>(static_cast<uint64_t>(HexOf(*p, value)) << shift) & mask; break;
    default: bits = static_cast<uint32_t>(static_cast<uint64_t>(DecimalOf(*p, value)) << shift) & mask; break;
    }

    int32_t* cell = nullptr;
    bool cellAddress = false;
    if (address <= Table0First && address >= Table0Last) {
        cell = &Table0Words[static_cast<size_t>(Table0First - address)];
        cellAddress = true;
    } else if (address >= 0) {
        const size_t i = static_cast<size_t>(address / 2);
        cell = i < Words.size() ? &Words[i] : nullptr;
        cellAddress = true;
    } else if (CurveInFocus == 0) {
        const long long j = static_cast<long long>(Words.size()) + (address - 1) / 2;
        cell = j >= 0 && j < static_cast<long long>(Words.size()) ? &Words[static_cast<size_t>(j)] : nullptr;
        cellAddress = true;
    }

    if (!cellAddress) {
        CCalibrationCurve* curve = CurveInFocus >= 1 && CalibrationSet && CalibrationSet->Revision == 1
                                       ? CalibrationSet->Curve(CurveInFocus - 1)
                                       : nullptr;
        if (!curve)
            return;
        if (address == -7) {
            curve->Name = value;
            CalibrationSet->Curves.Put(CurveInFocus - 1, value);
        } else if (address == -5) {
            curve->Unit = value;
        } else if (int* field = CurveField(*curve, address)) {
            *field = static_cast<int>((static_cast<uint32_t>(*field) & ~mask) | bits);
            if (field == &curve->PointCount) {
                curve->PrimaryValues.resize(static_cast<size_t>(std::max(curve->PointCount, 0)), 0);
                curve->SecondaryValues.resize(static_cast<size_t>(std::max(curve->PointCount, 0)), 0);
            }
        }
        return;
    }
    // A word beyond the cache of a file set (a short file) lives in its
    // line alone.
    if (!cell && FilePath.empty())
        return;
    if (cell && entered && p->ValueType == ParaTypeString && address == -7 && CurveInFocus == 0) {
        // The block-end curve header keeps the first two characters of its
        // name in one word, the first in the low byte ("FI" is 0x4649).
        const uint32_t first = value.empty() ? 0 : static_cast<uint8_t>(value[0]);
        const uint32_t second = value.size() < 2 ? 0 : static_cast<uint8_t>(value[1]);
        *cell = static_cast<int32_t>(first | second << 8);
    }
    if (cell && p->ValueType != ParaTypeString && *cell != PARA_WORD_UNREAD
        && (static_cast<uint32_t>(*cell) & mask) != bits)
        *cell = static_cast<int32_t>((static_cast<uint32_t>(*cell) & ~mask) | bits);
    if (cell && entered && p->ValueType != ParaTypeString && *cell == PARA_WORD_UNREAD && !FromFile) {
        // The rest of the word is not known: the entry waits for its read.
        EnteredBits& entered = UnreadEntries[cell];
        entered.bits = (entered.bits & ~mask) | bits;
        entered.mask |= mask;
    }
    if (p->Name.empty())
        return;

    std::string line;
    if (p->ValueType == ParaTypeString) {
        if (!FileValue(p->Name, line) || line == "?" || line != value)
            SetFileValue(p->Name, value);
        return;
    }
    const bool bitText = IsBitType(p->ValueType);
    const CPara& lineOwner = LineOwner(*p);
    const CPara& owner = bitText || IsBitType(lineOwner.ValueType) ? *p : lineOwner;
    // A line whose value is no value of its parameter gives way to the
    // value stored.
    const bool present = FileValue(p->Name, line) && line != "?" && FileTextReads(*p, line);
    if (!present) {
        line = bitText ? std::string(static_cast<size_t>(std::max(p->BitCount, 1)), '0') : "0";
        SetFileValue(p->Name, line);
    }
    switch (owner.ValueType) {
    case ParaTypeHex:
    case ParaTypeIndexHex: {
        uint32_t word = HexOf(*p, line);
        if ((word & mask) != bits) {
            word = (word & ~mask) | bits;
            SetFileValue(p->Name, Long2HexString(static_cast<int32_t>(word), (owner.BitCount + 3) / 4));
        }
        break;
    }
    case ParaTypeBit:
    case ParaTypeIndexBit: {
        const long long at = static_cast<long long>(line.size()) - shift - 1;
        if (at >= 0) {
            line[static_cast<size_t>(at)] = bits != 0 ? '1' : '0';
            SetFileValue(p->Name, line);
        }
        break;
    }
    default: {
        uint32_t word = DecimalOf(*p, line);
        if ((word & mask) != bits) {
            word = (word & ~mask) | bits;
            SetFileValue(p->Name, Signed(static_cast<int32_t>(word)));
        }
        break;
    }
    }
}

bool CParaSet::HandleSpecialPara(int mode, CPara* p, std::string* text, int chosen)
{
    if (!p)
        return false;
    if (p->Name == "Para_STOFF") {
        switch (mode) {
        case 0: {
            std::string options = FirstCurveOption();
            if (CalibrationSet)
                for (int k = 0; k < CalibrationSet->Curves.Count(); ++k)
                    options += "#" + CalibrationSet->Curves[k];
            if (text)
                *text = options;
            return true;
        }
        case 1: p->OptionKind = ParaOptionsPlain; return true;
        case 2: {
            const std::string value = GetParaValue(p->Address, p);
            int n = 0;
            std::string shown = value;
            if (TryStrToInt(value, n)) {
                if (n == 0)
                    shown = FirstCurveOption();
                else if (!CalibrationSet)
                    shown = "???";
                else if (n <= CalibrationSet->Curves.Count() && n >= 1)
                    shown = CalibrationSet->Curves[n - 1];
            }
            if (text)
                *text = shown;
            return true;
        }
        case 4: {
            if (chosen == GetActiveCurve())
                return true;
            StoreParaValue(p->Address, p, IntToStr(chosen), true);
            // Its own node names the curve now chosen, as the editor does.
            p->ShowValue(IntToStr(chosen));
            RebuildCalibrationNode();
            CurveInFocus = chosen;
            AddGroupCurve();
            if (CurrentCurveNode) {
                const std::string name = chosen < 1 || !CalibrationSet || chosen > CalibrationSet->Curves.Count()
                                             ? FirstCurveOption()
                                             : CalibrationSet->Curves[chosen - 1];
                SetNodeText(CurrentCurveNode, GetText(CurveTextId) + ":" + name);
            }
            CurveInFocus = -1;
            return true;
        }
        default: return false;
        }
    }
    if (p->Name == "Para_FI_CURVEINFO" && p->Mask == 1) {
        switch (mode) {
        case 0:
            if (text)
                *text = GetText(CurveDirectionTextId);
            return true;
        case 1: p->OptionKind = ParaOptionsPairs; return true;
        case 4: {
            StoreParaValue(p->Address, p, IntToStr(chosen), true);
            p->ShowValue(IntToStr(chosen));
            if (CurveInFocus != 0) {
                CCalibrationCurve* curve =
                    CalibrationSet && CurveInFocus >= 1 ? CalibrationSet->Curve(CurveInFocus - 1) : nullptr;
                if (curve && !curve->SecondaryValues.empty()) {
                    const int first = curve->SecondaryValues.front();
                    const int last = curve->SecondaryValues.back();
                    if ((chosen == 0 && last < first) || (chosen == 1 && first < last))
                        std::reverse(curve->SecondaryValues.begin(), curve->SecondaryValues.end());
                }
            } else if ((chosen == 0 && FiMValueHigh < FiMValueLow) || (chosen == 1 && FiMValueLow < FiMValueHigh)) {
                std::swap(FiMValueLow, FiMValueHigh);
            }
            return true;
        }
        default: return false;
        }
    }
    return false;
}
