// The calibration-set file (".hex"): five "HEAD:" lines (revision, name,
// serial number, curve count, the block addresses) and the set's memory
// image as records of four hex address digits, ':' and 16 bytes, the last
// one padded with "FF". The file carries no checksum, so the reader checks
// what it can: records in address order, every byte, the address list
// against the count, and every text, pointer and value array against the
// image.
#include "devicesetup/CalibrationSet.h"

#include "modules/BasisDefs.h"
#include "modules/MaterialTable.h"
#include "modules/QuantityCatalogue.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"

#include <cmath>
#include <string_view>

namespace {

constexpr int RecordBytes = 16;
constexpr std::string_view HeadTag = "HEAD:";
constexpr int HeaderLines = 5;
constexpr int GermanTexts = 2;

const char* const RevisionQuestion =
    "Es wurde ein Calibrierkurvenset im .HEX-Format mit Revision=0 gelesen. Soll dies auf den normalen Wert f\xFCr "
    "PQT720 Sensoren von Revision=1 ge\xE4ndert werden?";

void PutWord(std::vector<uint8_t>& image, int value)
{
    // Keeps the low 16 bits: 0x1234 gives 34 12, and -1 gives FF FF, which WordAt reads back as
    // 65535.
    image.push_back(static_cast<uint8_t>(value & 0xFF));
    image.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The little-endian word at position; the position must lie in the image.
int WordAt(const std::vector<uint8_t>& bytes, long long position)
{
    // Positions may come from a pointer word minus the base address and so be negative; long long
    // and this test keep them from wrapping into a huge index. The last byte alone is no word.
    if (position < 0 || position + 1 >= static_cast<long long>(bytes.size()))
        throw ERangeError("calibration curve: word outside the image");
    const auto p = static_cast<size_t>(position);
    return bytes[p] | bytes[p + 1] << 8;
}

// The zero-ended text at position, which must end inside the image.
std::string TextAt(const std::vector<uint8_t>& bytes, long long position)
{
    if (position < 0 || position >= static_cast<long long>(bytes.size()))
        throw ERangeError("calibration curve: text outside the image");
    std::string text;
    for (auto p = static_cast<size_t>(position); p < bytes.size(); ++p) {
        if (bytes[p] == 0)
            return text;
        text += static_cast<char>(bytes[p]);
    }
    throw ERangeError("calibration curve: text without its end");
}

// A decimal header number in [0, high].
long long HeaderNumber(const std::string& text, long long high)
{
    long long value = 0;
    if (!TryStrToInt64(text, value) || value < 0 || value > high)
        throw EConvertError("calibration set: bad header number '" + QuotedPiece(text) + "'");
    return value;
}

// The serial number: a decimal real ('.' or ',' before the decimals) cut
// to an unsigned 32-bit integer.
uint32_t HeaderSerialNumber(const std::string& text)
{
    double value = 0;
    if (!TryStrToFloatAnySep(text, value) || !std::isfinite(value))
        throw EConvertError("calibration set: bad serial number '" + QuotedPiece(text) + "'");
    uint32_t serial = 0;
    // Cut, not rounded: 1234.9 gives 1234. A double holds 32-bit integers exactly, so the detour
    // loses no digits.
    if (!TruncFits(value, serial))
        throw ERangeError("calibration set: serial number '" + QuotedPiece(text) + "' beyond 32 bits");
    return serial;
}

std::string LanguageName(int language)
{
    switch (language) {
    case 0: return "undefined;";
    case 1: return "english;";
    case 2: return "deutsch;";
    default: return "";
    }
}

} // namespace

// The header comes first in the block, so the addresses of texts and values are worked out from
// the lengths before those are written. At address 0x1000, name "abc", unit "mm" and 2 points put
// the name at 0x1022, the unit at 0x1026, the primary values at 0x102A and the secondary ones at
// 0x102E; the block ends at 0x1032, 50 bytes on, as GetBlockSize says.
void CCalibrationCurve::AppendBlock(std::vector<uint8_t>& image, int address) const
{
    const int texts = static_cast<int>(Name.size() + Unit.size());
    const int textRoom = texts + (texts % 2);
    const int points = std::max(PointCount, 0);
    PutWord(image, MeasuringMode);
    PutWord(image, address + HeaderBytes);
    PutWord(image, address + HeaderBytes + 1 + static_cast<int>(Name.size()));
    // With the three words before and the two after, these twelve make the 17 header words, 34
    // bytes. ReadFromBytes picks them by position, so the order must match its indexes.
    for (int word : {Divisor, TempSetPoint, Filter, Operand3, CurveInfo, LanguageWord, Operand1, Operand2, DacStart,
                     DacRange, Frequency, points})
        PutWord(image, word);
    PutWord(image, address + HeaderBytes + 2 + textRoom);
    PutWord(image, address + HeaderBytes + 2 + textRoom + 2 * points);
    image.insert(image.end(), Name.begin(), Name.end());
    image.push_back(0);
    image.insert(image.end(), Unit.begin(), Unit.end());
    image.push_back(0);
    // Supplies the byte that textRoom counted; without it the values would lie one byte before the
    // addresses given in the header.
    if (texts % 2)
        image.push_back(0);
    // Writes as many values as the header's point count says: a short array is filled up with 0, a
    // longer one is cut.
    for (const std::vector<int>* values : {&PrimaryValues, &SecondaryValues})
        for (int j = 0; j < points; ++j)
            PutWord(image, j < static_cast<int>(values->size()) ? (*values)[static_cast<size_t>(j)] : 0);
}

// Follows the pointer words instead of assuming AppendBlock's layout, so texts and values may lie
// elsewhere in the image. An absolute address becomes a position by taking off baseAddress: 0x1022
// in a set at 0x1000 is byte 34.
std::unique_ptr<CCalibrationCurve> CCalibrationCurve::ReadFromBytes(int number, int baseAddress, int blockOffset,
                                                                    const std::vector<uint8_t>& bytes, int revision)
{
    int word[17];
    for (int k = 0; k < 17; ++k)
        word[k] = WordAt(bytes, static_cast<long long>(blockOffset) + 2 * k);
    auto curve = std::make_unique<CCalibrationCurve>(number);
    curve->MeasuringMode = word[0];
    curve->Name = TextAt(bytes, static_cast<long long>(word[1]) - baseAddress);
    curve->Unit = TextAt(bytes, static_cast<long long>(word[2]) - baseAddress);
    curve->Divisor = word[3];
    curve->TempSetPoint = word[4];
    curve->CurveInfo = word[7];
    curve->DacStart = word[11];
    curve->DacRange = word[12];
    curve->Frequency = word[13];
    curve->PointCount = word[14];
    const bool full = revision != 0;
    curve->Filter = full ? word[5] : 0;
    curve->Operand3 = full ? word[6] : 0;
    curve->LanguageWord = full ? word[8] : 0;
    curve->Operand1 = full ? word[9] : 0;
    curve->Operand2 = full ? word[10] : 0;
    // Both value arrays must lie inside the image before anything is taken.
    const long long primary = static_cast<long long>(word[15]) - baseAddress;
    const long long secondary = static_cast<long long>(word[16]) - baseAddress;
    // The bytes one array takes. In an image of 100 bytes, 10 points need 20, so an array may
    // start at 80 at the latest. Without points the two pointers are not checked.
    const long long span = 2LL * curve->PointCount;
    for (long long start : {primary, secondary})
        if (curve->PointCount > 0 && (start < 0 || start + span > static_cast<long long>(bytes.size())))
            throw ERangeError("calibration curve: values outside the image");
    curve->PrimaryValues.resize(static_cast<size_t>(curve->PointCount));
    curve->SecondaryValues.resize(static_cast<size_t>(curve->PointCount));
    for (int j = 0; j < curve->PointCount; ++j) {
        curve->PrimaryValues[static_cast<size_t>(j)] = WordAt(bytes, primary + 2 * j);
        curve->SecondaryValues[static_cast<size_t>(j)] = WordAt(bytes, secondary + 2 * j);
    }
    return curve;
}

void CCalibrationCurve::Dump(TStringList& listing) const
{
    // The language word holds the language in bits 0 and 1, the quantity in bits 2 to 9 and the
    // material in bits 10 to 15: 0x0C16 is language 2, quantity 5, material 3.
    const int quantity = (LanguageWord >> 2) & 0xFF;
    const int material = (LanguageWord >> 10) & 0x3F;
    listing.Add("Lese Kalibrierkurve an Stelle: " + IntToStr(Number));
    listing.Add("   Kurve f\xFCr: '" + Name + "'");
    listing.Add("   Einheit: '" + Unit + "'" + " Teiler: " + IntToStr(Divisor));
    // The literal is split before the "e" because a hex escape takes in the hex digits that follow
    // and would swallow it.
    listing.Add("   Sprache: " + LanguageName(LanguageWord & 3) + " sekund\xE4re Messgr\xF6\xDF" "e:"
                + LookupQuantityText(quantity, 1, GermanTexts) + " Stoffindex:"
                + LookupMaterialText(material, GermanTexts));
    std::string info = "   curve_info ->Curve:";
    info += (CurveInfo & 1) ? "is falling;" : " is rising;";
    if (CurveInfo & 2)
        info += " use vuz-ADC;";
    if (CurveInfo & 4)
        info += " is Temp-Calib.;";
    listing.Add(info);
    listing.Add("   Algorithmus: " + IntToStr(MeasuringMode));
    listing.Add("   Frequenz:" + IntToStr(Frequency) + " Operand 1: " + IntToStr(Operand1) + " Operand 2: "
                + IntToStr(Operand2) + " Operand 3: " + IntToStr(Operand3));
    listing.Add("   Temperatur: Soll: " + IntToStr(TempSetPoint));
    listing.Add("   filter: " + IntToStr(Filter));
    listing.Add("   DAC-Param: Start: " + IntToStr(DacStart) + " Bereich: " + IntToStr(DacRange));
    listing.Add("   St\xFCtzstellen:");
    for (int j = 0; j < PointCount && j < static_cast<int>(PrimaryValues.size())
                    && j < static_cast<int>(SecondaryValues.size());
         ++j)
        listing.Add("   " + IntToStr(j) + ":  " + IntToStr(SecondaryValues[static_cast<size_t>(j)]) + " @ FI "
                    + IntToStr(PrimaryValues[static_cast<size_t>(j)]));
    listing.Add(" ");
}

// The address passed on is the base plus the bytes already written, since blocks hold absolute
// pointers. An image therefore fits one base address and has to be built anew for another.
std::vector<uint8_t> CCalibrationSet::Image(int baseAddress) const
{
    std::vector<uint8_t> image;
    for (int i = 0; i < Curves.Count(); ++i)
        Curve(i)->AppendBlock(image, baseAddress + static_cast<int>(image.size()));
    return image;
}

bool CCalibrationSet::WriteToLines(TStringList& lines, int baseAddress) const
{
    lines.Add(std::string(HeadTag) + IntToStr(Revision));
    lines.Add(std::string(HeadTag) + Name);
    lines.Add(std::string(HeadTag) + IntToStr(SerialNumber));
    // Must not exceed the number of curves in the list: the reader refuses a file with fewer block
    // addresses than this count.
    lines.Add(std::string(HeadTag) + IntToStr(CurveCount));

    const std::vector<uint8_t> image = Image(baseAddress);
    std::string addresses(HeadTag);
    int position = 0;
    for (int i = 0; i < Curves.Count(); ++i) {
        if (i > 0)
            addresses += ' ';
        // Block addresses come from GetBlockSize while the bytes came from AppendBlock, so both
        // must agree on the length. Blocks of 50 and 54 bytes at 0x1000 give "1000 1032".
        addresses += Long2HexString(baseAddress + position, 4);
        position += Curve(i)->GetBlockSize();
    }
    lines.Add(addresses);

    // The records stop after the first one that reaches past the image, so
    // an image of whole records is followed by one record of "FF".
    const size_t records = image.size() / RecordBytes + 1;
    // 50 bytes make 50 / 16 + 1 = 4 records, the last with 2 bytes of the image and 14 of padding;
    // a set without curves still gets one record, which carries the base address.
    for (size_t r = 0; r < records; ++r) {
        std::string record = Long2HexString(baseAddress + static_cast<int>(r * RecordBytes), 4) + ":";
        for (size_t b = 0; b < RecordBytes; ++b) {
            const size_t at = r * RecordBytes + b;
            if (b > 0)
                record += ' ';
            record += Byte2HexString(at < image.size() ? image[at] : 0xFF);
        }
        lines.Add(record);
    }
    return true;
}

// Works in two passes: the first collects header values and image bytes from the lines, the second
// checks the header and builds the curves. A fault in the first pass or in the header leaves the
// old curves, name and serial number in place, though State and BaseAddress have been reset; a
// later fault leaves the curves read so far.
bool CCalibrationSet::ReadFromLines(const TStringList& lines, bool askOnRevision0, TStringList* listing)
{
    State = 0;
    BaseAddress = 0xFFFF;
    std::vector<std::string> header;
    std::vector<uint8_t> bytes;
    try {
        bool based = false;
        // The address the next record must carry: after a record of 16 bytes at 1000 it is 1010.
        long long expected = 0;
        TStringList parts;
        TStringList items;
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string& line = lines[i];
            // A header value is all that follows the tag: names may hold ':'
            // and may be empty, and a set without curves has no addresses.
            if (line.compare(0, HeadTag.size(), HeadTag) == 0) {
                header.push_back(line.substr(HeadTag.size()));
                continue;
            }
            SplitString(line, ':', parts);
            if (parts.Count() != 2)
                throw EConvertError("calibration set: line " + IntToStr(i + 1) + " is no data record");
            // Through uint32_t a value with the top bit set becomes a large number instead of a
            // negative one, so the range test below catches it.
            const long long address = static_cast<uint32_t>(hexstring2long(parts[0]));
            if (!based) {
                // The set starts inside the sensor's 16-bit address space.
                if (address > 0xFFFF)
                    throw ERangeError("calibration set: base address beyond the sensor's memory");
                based = true;
                BaseAddress = static_cast<int>(address);
                expected = address;
            } else if (address != expected) {
                return false; // a gap or an overlap: nothing of the set is taken
            }
            SplitString(parts[1], ' ', items);
            for (int k = 0; k < items.Count(); ++k) {
                const int32_t value = hexstring2long(items[k]);
                if (value < 0 || value > 0xFF)
                    throw EConvertError("calibration set: '" + QuotedPiece(items[k]) + "' is no byte");
                bytes.push_back(static_cast<uint8_t>(value));
            }
            expected += items.Count();
        }
    } catch (const Exception&) {
        return false;
    }
    // An empty list passes the loop without a fault; it ends here before the curve count is
    // touched.
    if (lines.Count() == 0)
        return false;

    try {
        if (header.size() < HeaderLines)
            throw ERangeError("calibration set: header incomplete");
        // Parsed into locals first, so that a bad header value leaves Revision, Name and
        // SerialNumber as they were.
        const int revision = static_cast<int>(HeaderNumber(header[0], 0xFFFF));
        const std::string name = header[1];
        const uint32_t serial = HeaderSerialNumber(header[2]);
        const auto count = static_cast<int>(HeaderNumber(header[3], 0xFFFF));
        TStringList addressItems;
        SplitString(header[4], ' ', addressItems);
        // A count below the list reads that many curves.
        if (addressItems.Count() < count)
            throw ERangeError("calibration set: fewer block addresses than curves");
        Revision = revision;
        Name = name;
        SerialNumber = serial;
        // Asked before the curves are read because Revision decides whether ReadFromBytes takes
        // the filter, operand and language words or sets them to 0.
        if (askOnRevision0 && Revision == 0
            && MessageBox(RevisionQuestion, "", MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes)
            Revision = 1;

        DeleteAllCurves();
        Offsets.clear();
        long long first = 0;
        for (int r = 0; r < count; ++r) {
            const long long address = static_cast<uint32_t>(hexstring2long(addressItems[r]));
            if (r == 0)
                first = address;
            // Absolute here, unlike what UpdateOffsets stores; CreateFromFile calls that
            // afterwards.
            Offsets.push_back(static_cast<int>(address));
            // Blocks are placed by their distance from the first listed address, 0x1032 - 0x1000 =
            // 50, whereas pointers inside a block are taken relative to BaseAddress, the first
            // record's address. WriteToLines makes the two equal.
            const long long offset = address - first;
            if (offset < 0 || offset >= static_cast<long long>(bytes.size()))
                throw ERangeError("calibration set: block address outside the image");
            // Curves from a file are numbered from 0. A fault in ReadFromBytes throws before
            // AppendCurve runs, so the faulty curve does not enter the list.
            CCalibrationCurve* curve = AppendCurve(
                CCalibrationCurve::ReadFromBytes(r, BaseAddress, static_cast<int>(offset), bytes, Revision));
            if (listing)
                curve->Dump(*listing);
        }
    } catch (const Exception&) {
        CurveCount = static_cast<unsigned>(Curves.Count());
        return false;
    }
    State = 1;
    return true;
}
