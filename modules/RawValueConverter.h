#pragma once
// Turns one field of a raw device data record into the display text and the
// numeric value of a measured quantity. The device import and the table mode
// of recording make one converter per column: which quantity the record
// field holds (source), which quantity the column shows (target), which
// field of the record it reads, and for the moisture quantities which field
// holds the record's material index and which list turns that index into a
// divisor.
//
// A record is an array of byte pointers, one per record field, each pointing
// at the first byte of its field; multi-byte values are little-endian. The
// caller guarantees that a converted field holds the bytes read: the
// quantity's raw width, 12 bytes for calendar fields, 2 for temperatures in
// tenths and material indices, 4 for offset curve points, and 2 for the
// material index field.
#include <cstdint>
#include <string>

class TStringList;

class MG2AnsiString_Converter {
public:
    // names: line i the name of material index i, its object slot pointing
    // to the divisor of that index (an int32). texts: line i a second text of
    // material index i. Both may be null; neither they nor the divisors are
    // owned, and they must outlive the converter. divisorField and
    // divisorQuantity are -1 when the record has no material index.
    MG2AnsiString_Converter(int source, int target, int field, const TStringList* names, const TStringList* texts,
                            int divisorField, int divisorQuantity);
    MG2AnsiString_Converter(int source, int target, int field);

    // The display text; the value goes to *value when value is not null.
    // Combinations without a conversion, a missing list and a material index
    // outside the lists give an empty text and the value 0.
    //
    // Like into like (source == target): the raw value of the source's
    // catalogue width (1 signed byte, 2 unsigned 16 bit, 4 signed 32 bit;
    // other widths 0), for moisture quantities divided by the divisor of the
    // record's material index (1 for a negative index), written as "0.###".
    // Without a field only a point in time gives a result: now.
    // Calendar (18 digit values, 47 digit characters, YYMMDDhhmmss) to date
    // "DD.MM.YY", clock time "hh:mm:ss" or point in time (the real as text);
    // a temperature in tenths (19) to degrees (8); a material index (22) to
    // "text;name"; offset curve points (82) to "[+1,5%@40%]&[-0,5%@80%]".
    std::string Convert(const std::uint8_t* const* record, double* value) const;

private:
    std::string LikeIntoLike(const std::uint8_t* const* record, double& value) const;
    std::string FromCalendar(const std::uint8_t* field, double& value) const;
    std::string FromMaterialIndex(const std::uint8_t* field) const;

    std::int8_t source_;
    const TStringList* names_;
    const TStringList* texts_;
    int divisorField_;
    int divisorQuantity_;
    int field_;
    std::uint8_t target_;
};

// A date text as the converter makes it from a calendar ("DD.MM.YY", the
// year in the current century), read back as such whatever the user's date
// format; false for any other text.
bool TryReadCalendarDate(const std::string& text, double& date);
