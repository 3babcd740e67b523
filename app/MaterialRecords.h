#pragma once
// Material records: the three constants the program needs to compare or
// convert moisture values between materials. The settings hold one vector of
// them: positions 0 to 13 the built-in materials of the material table (id
// equal to the position), from 14 on the user's own materials (negative
// ids), which the settings store keeps as texts. A material index anywhere
// in the program is a position in that vector.
#include "platform/StringList.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCalData {
public:
    // Built-in record of a material of the material table; ids below 1 get
    // all three values 0.
    explicit CCalData(int id);
    // Record from its text: the name, then '|' and each of the three values.
    // A '|' inside the name is written doubled. Numbers are read with either
    // decimal separator, so that a change of the user's locale loses no
    // record. A text that is not a record gives Id 0 and all values 0.
    CCalData(int id, const std::string& text);

    // The text form: the name (each '|' doubled), then for each value '|'
    // and the value in the general real form with the user's decimal separator.
    std::string WriteToText() const;
    // True when a line of NumberList is the number as signed decimal text.
    bool HasEntry(int number) const;

    // Built-in: its material id 0 to 13; the user's: a negative number; 0 also
    // marks a record whose text was rejected.
    int Id = 0;
    double DryDensity = 0.0;         // kg/dm3
    double EquilibriumContent = 0.0; // %
    double SaturationContent = 0.0;  // %
    // The user's name of the material; empty in built-in records, whose names
    // come from the material table.
    std::string Name;
    TStringList NumberList;

private:
    bool ReadValues(const std::string& first, const std::string& second, const std::string& third);
};

// The owning vector of material records.
class CCalDataVector {
public:
    static constexpr int BuiltInCount = 14;

    int Count() const { return static_cast<int>(records_.size()); }
    // The record at a position, or nullptr outside the vector.
    CCalData* At(int position) const;
    CCalData* operator[](int position) const { return At(position); }

    // Takes ownership; returns the record's position.
    int Add(std::unique_ptr<CCalData> record);
    // Removes and frees the record at a position; later records move down.
    // Returns false for a position outside the vector.
    bool Delete(int position);
    void Clear() { records_.clear(); }

    // Appends the built-in records of materials 0 to 13 in this order, so
    // that each position equals its material id.
    void AddBuiltInRecords();

    // Appends user records read from their stored texts: ids -1, -2, ... in
    // the order of the texts, each record that is kept taking the next id;
    // rejected texts are skipped (and added to rejected when given). Returns
    // the number of records appended.
    int AddUserRecords(const std::vector<std::string>& texts, std::vector<std::string>* rejected = nullptr);
    // Store entries of the user's records (positions 14 on), in order:
    // key "material" with the id, value the record's text.
    std::vector<std::pair<std::string, std::string>> UserRecordEntries() const;

    // An id for a new user record: 13 minus the number of records, or when a
    // record already carries that id (after a delete) the next lower id that
    // none carries, since the store keys records by id.
    int NewUserId() const;

private:
    std::vector<std::unique_ptr<CCalData>> records_;
};
