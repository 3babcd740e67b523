/*
 * Decodes one field of a device record in a way picked by the pair of source and target quantity.
 * Convert tests for equal quantities first: LikeIntoLike reads those by catalogue width and may
 * scale them by a divisor. Otherwise the source picks the calendar, temperature, material index or
 * offset decoding. Text and value start out empty and 0, so a pair that matches no branch returns
 * just that. TryReadCalendarDate reads back the date text FromCalendar builds.
 */
#include "modules/RawValueConverter.h"

#include "modules/BasisDefs.h"
#include "modules/QuantityCatalogue.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"

namespace {

// Quantity ids the converter knows.
constexpr int kDryMassMoisture = 2;
constexpr int kWetMassMoisture = 3;
constexpr int kDryVolumeMoisture = 4;
constexpr int kDate = 6;
constexpr int kClockTime = 7;
constexpr int kTemperature = 8;
constexpr int kPointInTime = 10;
constexpr int kCalendar = 18;
constexpr int kTenthDegrees = 19;
constexpr int kMaterialIndex = 22;
constexpr int kInformation = 25;
constexpr int kCalendarText = 47;
constexpr int kOffsetPoints = 82;

bool IsMoisture(int quantity)
{
    return quantity == kDryMassMoisture || quantity == kWetMassMoisture || quantity == kDryVolumeMoisture;
}

// Two digit characters as a number, or -1 when either is no digit.
int TwoDigits(const char* c)
{
    // The second character is read only when the first is a digit, so a text ending after one
    // character is not overrun.
    if (c[0] < '0' || c[0] > '9' || c[1] < '0' || c[1] > '9')
        return -1;
    return (c[0] - '0') * 10 + (c[1] - '0');
}

// One point of an offset line: "[+1,5%@40%" (offset in tenths of a percent).
std::string OffsetPoint(int offset, int position)
{
    // A negative number brings its own sign, so only the plus is added here: 15 gives +1.5, -5
    // gives -0.5.
    return std::string(offset >= 0 ? "[+" : "[") + FormatFloat("0.#", offset * 0.1) + "%@" + IntToStr(position) + "%]";
}

} // namespace

MG2AnsiString_Converter::MG2AnsiString_Converter(int source, int target, int field, const TStringList* names,
                                                 const TStringList* texts, int divisorField, int divisorQuantity)
    : source_(static_cast<std::int8_t>(source)),
      names_(names),
      texts_(texts),
      divisorField_(divisorField),
      divisorQuantity_(divisorQuantity),
      field_(field),
      target_(static_cast<std::uint8_t>(target))
{
}

// Null lists and -1 switch off the moisture divisor and leave a material index without text.
MG2AnsiString_Converter::MG2AnsiString_Converter(int source, int target, int field)
    : MG2AnsiString_Converter(source, target, field, nullptr, nullptr, -1, -1)
{
}

std::string MG2AnsiString_Converter::Convert(const std::uint8_t* const* record, double* value) const
{
    double result = 0.0;
    std::string text;
    const int source = source_;
    const int target = target_;
    // Null stands for a missing record, a negative field number and a null field pointer alike.
    const std::uint8_t* field = (record && field_ >= 0) ? record[field_] : nullptr;

    // This comes before the calendar test, so a calendar shown as itself is read as a plain number
    // of its catalogue width.
    if (source == target) {
        if (field_ >= 0) {
            if (field)
                text = LikeIntoLike(record, result);
        } else if (target == kPointInTime) {
            result = Now();
            text = FloatToStr(result);
        }
    } else if (field) {
        if (source == kCalendar || source == kCalendarText) {
            text = FromCalendar(field, result);
        } else if (source == kTenthDegrees && target == kTemperature) {
            result = GetLEInt16(field, 2, 0) * 0.1;
            // The whole text: "-123,4", not cut to five characters.
            text = FloatToStr(result);
        } else if (source == kMaterialIndex && target == kInformation) {
            text = FromMaterialIndex(field);
        } else if (source == kOffsetPoints && target == kInformation) {
            // The low half holds the second point and the high half the first, each with its
            // offset below its position. The bytes FB 50 0F 28 give +1.5 at 40 and -0.5 at 80.
            const std::uint32_t w = static_cast<std::uint32_t>(GetLEInt32(field, 4, 0));
            const int firstOffset = static_cast<std::int8_t>((w >> 16) & 0xFF);
            const int firstPosition = static_cast<int>((w >> 24) & 0xFF);
            const int secondOffset = static_cast<std::int8_t>(w & 0xFF);
            const int secondPosition = static_cast<int>((w >> 8) & 0xFF);
            // Two zero offsets give an empty text whatever the positions are; the value stays 0 in
            // either case.
            if (firstOffset != 0 || secondOffset != 0)
                text = OffsetPoint(firstOffset, firstPosition) + "&" + OffsetPoint(secondOffset, secondPosition);
        }
    }
    if (value)
        *value = result;
    return text;
}

std::string MG2AnsiString_Converter::LikeIntoLike(const std::uint8_t* const* record, double& value) const
{
    const std::uint8_t* field = record[field_];
    const int width = QuantityRawWidth(source_);
    value = 0.0;
    // A quantity without a numeric width keeps the value 0 and is written as "0", not as an empty
    // text.
    if (width != -1) {
        switch (width) {
        case 1:
            value = static_cast<std::int8_t>(field[0]);
            break;
        case 2:
            value = GetLEUInt16(field, 2, 0);
            break;
        case 4:
            value = GetLEInt32(field, 4, 0);
            break;
        default:
            break;
        }
        if (IsMoisture(source_) && divisorField_ >= 0 && divisorQuantity_ == kMaterialIndex && names_) {
            const std::uint8_t* indexField = record[divisorField_];
            // A null index field counts as a negative index, and both leave the raw value
            // undivided.
            const int index = indexField ? GetLEInt16(indexField, 2, 0) : -1;
            if (index >= 0) {
                // An index the list does not know, or a divisor of 0, leaves
                // the value unknown rather than wrongly scaled.
                const int* divisor = index < names_->Count() ? static_cast<const int*>(names_->Objects(index)) : nullptr;
                if (!divisor || *divisor == 0) {
                    value = 0.0;
                    return std::string();
                }
                // A raw 250 with the divisor 100 becomes 2.5.
                value /= *divisor;
            }
        }
    }
    // Only the text is rounded to three decimals; the value keeps its full precision.
    return FormatFloat("0.###", value);
}

std::string MG2AnsiString_Converter::FromCalendar(const std::uint8_t* field, double& value) const
{
    // The 12 positions as characters: digit values for the binary calendar,
    // the characters themselves for the text one.
    char c[12];
    // A binary 7 becomes '7'. A byte above 9 lands outside '0' to '9', so TwoDigits refuses it
    // later.
    for (int i = 0; i < 12; ++i)
        c[i] = static_cast<char>(source_ == kCalendar ? field[i] + '0' : field[i]);
    // The record runs from year to seconds, so 2 4 0 3 1 5 turns into "15.03.24".
    const std::string dateText = std::string{c[4], c[5], '.', c[2], c[3], '.', c[0], c[1]};
    const std::string timeText = std::string{c[6], c[7], ':', c[8], c[9], ':', c[10], c[11]};

    // The digits are read as they stand, whatever the user's date order and
    // separators; a two-digit year lies in the current century. A field that
    // holds no valid date or time gives the value 0, never an invented one.
    TDateTime date = 0.0;
    TDateTime time = 0.0;
    const bool dateRead = TryReadCalendarDate(dateText, date);
    const bool timeRead = TryEncodeTime(TwoDigits(c + 6), TwoDigits(c + 8), TwoDigits(c + 10), 0, time);

    // Date and clock time return their text even when it could not be read, with the value 0; a
    // point in time needs both parts and otherwise returns no text.
    switch (target_) {
    case kDate:
        value = dateRead ? date : 0.0;
        return dateText;
    case kClockTime:
        value = timeRead ? time : 0.0;
        return timeText;
    case kPointInTime:
        if (!dateRead || !timeRead) {
            value = 0.0;
            return std::string();
        }
        value = date + time;
        return FloatToStr(value);
    default:
        value = 0.0;
        return std::string();
    }
}

std::string MG2AnsiString_Converter::FromMaterialIndex(const std::uint8_t* field) const
{
    if (!names_ || !texts_)
        return std::string();
    const int index = GetLEInt16(field, 2, 0);
    // The same index reads both lists, so it must lie inside the shorter one.
    if (index < 0 || index >= names_->Count() || index >= texts_->Count())
        return std::string();
    return (*texts_)[index] + ";" + (*names_)[index];
}

bool TryReadCalendarDate(const std::string& text, double& date)
{
    if (text.size() != 8 || text[2] != '.' || text[5] != '.')
        return false;
    const int yy = TwoDigits(text.c_str() + 6);
    if (yy < 0)
        return false;
    int currentYear = 0, month = 0, day = 0;
    DecodeDate(Now(), currentYear, month, day);
    TDateTime value = 0.0;
    // Integer division keeps the century: in 2025, 24 gives 2024 and 99 gives 2099. On failure the
    // caller's date stays untouched.
    if (!TryEncodeDate(currentYear / 100 * 100 + yy, TwoDigits(text.c_str() + 3), TwoDigits(text.c_str()), value))
        return false;
    date = value;
    return true;
}
