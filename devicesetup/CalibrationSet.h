#pragma once
// A sensor's calibration set and its curves. The sensor keeps its curves in
// one area of its memory as curve blocks one after the other; the set holds
// them on the computer, read from a calibration-set file (".hex") or from a
// sensor through the device port, which fills each curve.
//
// The curve block (all words 16 bits, low byte first; every address absolute,
// i.e. base address of the set + offset of the block + position):
//   0 measuring mode, 2 name address (block + 34), 4 unit address
//   (block + 35 + name length), 6 divisor, 8 temperature set point, 10 filter,
//   12 operand 3, 14 curve info, 16 language word, 18 operand 1, 20 operand 2,
//   22 DAC start, 24 DAC range, 26 frequency, 28 point count n,
//   30 primary-values address (block + 36 + L), 32 secondary-values address
//   (block + 36 + L + 2n), 34 name and zero byte, unit and zero byte, one
//   more zero byte when name and unit together are odd in length, then the
//   primary and the secondary values. L = name + unit length, made even.
#include "app/SettingsPools.h"
#include "device/CalibrationCurveData.h"
#include "device/TerminalConverter.h"
#include "modules/OwningVector.h"
#include "platform/StringList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One calibration curve: maps a raw measured value (FI) to an output value
// through its support points. The members are those the device port reads
// (CalibrationCurveData), with the defaults of a new curve.
class CCalibrationCurve : public CalibrationCurveData {
public:
    // The size of the fixed header words in front of the texts.
    static constexpr int HeaderBytes = 34;

    // A curve of this number (the sensor's curve number, from 1, when it is
    // read from a device), named "namenlos_" and the number, with two points
    // (0, 0) and (4095, 4095).
    explicit CCalibrationCurve(int number);

    // A new curve of the given number with everything else of other: texts,
    // the header words and the first PointCount points.
    static std::unique_ptr<CCalibrationCurve> CreateCopy(int number, const CCalibrationCurve& other);
    // The curve whose block starts at blockOffset of a set image whose first
    // byte lies at baseAddress. In a revision-0 image filter, operand 3,
    // language word, operand 1 and operand 2 carry no meaning and read as 0.
    // Throws ERangeError when a text, a pointer or the values lie outside the
    // image or a text has no zero byte inside it.
    static std::unique_ptr<CCalibrationCurve> ReadFromBytes(int number, int baseAddress, int blockOffset,
                                                            const std::vector<uint8_t>& bytes, int revision);

    // 36 + name and unit length (made even) + 4 bytes per point.
    int GetBlockSize() const;
    // Appends the curve's block, as if it started at address, to image.
    void AppendBlock(std::vector<uint8_t>& image, int address) const;
    // A readable description of the curve, one item per line.
    void Dump(TStringList& listing) const;
};

class CCalibrationSet : public CalibrationPoolSet, public SensorCalibrationTarget {
public:
    CCalibrationSet() = default;
    ~CCalibrationSet() override;
    CCalibrationSet(const CCalibrationSet&) = delete;
    CCalibrationSet& operator=(const CCalibrationSet&) = delete;

    // A new set read from a calibration-set file, whose lines are loaded
    // into lines; a revision 0 is offered to be raised to 1. The caller
    // checks beforehand that the file exists; one that cannot be read throws
    // Exception. State tells whether the set was read whole (1) or not (0).
    static CCalibrationSet* CreateFromFile(const std::string& path, TStringList& lines);

    // Appends a curve under its name; the set owns it from now on. The curve
    // count and the offsets follow the list. Returns the curve.
    CCalibrationCurve* AddCurve(std::unique_ptr<CCalibrationCurve> curve);
    // The same for a curve just made with new, which is handed over here.
    CCalibrationCurve* AddCurve(CCalibrationCurve* curve) { return AddCurve(std::unique_ptr<CCalibrationCurve>(curve)); }
    // AddCurve without updating the offsets, for a reader adding curve
    // after curve (it calls UpdateOffsets once at the end).
    CCalibrationCurve* AppendCurve(std::unique_ptr<CCalibrationCurve> curve);
    CCalibrationCurve* Curve(int index) const;
    // Destroys curve index and marks the set changed; false, and nothing
    // changed, when there is no such curve.
    bool DeleteCurve(int index);
    // Swaps two curves (names and blocks); the caller updates the offsets.
    void ExchangeCurves(int a, int b);
    // Rebuilds Offsets from the curves and returns the size of the image.
    int UpdateOffsets();

    // Appends the file lines of the set as if it lay at baseAddress.
    bool WriteToLines(TStringList& lines, int baseAddress) const;
    // Reads the lines of a file into the set. askOnRevision0: a revision 0
    // is offered to be raised to 1; listing (may be null) gets a description
    // of every curve read. False, with State 0, when the lines are no whole
    // set; curves read before the fault stay, and CurveCount counts them.
    bool ReadFromLines(const TStringList& lines, bool askOnRevision0, TStringList* listing);
    // The memory image of the curve blocks, as if the set lay at baseAddress.
    std::vector<uint8_t> Image(int baseAddress) const;

    // The tunnel read of a sensing head fills the set through these.
    void SetIdentity(const std::string& name, uint32_t number, int revision, int curveCount,
                     int baseAddress) override;
    std::unique_ptr<CalibrationCurveData> NewCurve(int number) override;
    void AddCurve(std::unique_ptr<CalibrationCurveData> curve) override;
    void SetCurveCount(int count) override;

    unsigned SetNumber() const override { return SerialNumber; }
    TStringList CurveNames() const override { return Curves; }

    // 0 new (or a read failed), 1 read from a file or a device, 2 changed on
    // the computer.
    int State = 0;
    // Address of the set's first byte in the sensor's memory; 0xFFFF: none yet.
    int BaseAddress = 0xFFFF;
    std::string Name = " ";
    uint32_t SerialNumber = 0;
    int Revision = 1;
    unsigned CurveCount = 0;
    // After UpdateOffsets: 0, then the end of each block relative to the
    // base address; the last entry is the size of the image. Empty without
    // curves.
    std::vector<int> Offsets;
    // The curve names in block order (Curve(i) is the curve of name i).
    // Curves are addressed by position; names need not be unique. Curves are
    // added, removed and swapped only through the set, which keeps the names
    // and the curves in step.
    TStringList Curves;
    // The file the set was read from.
    std::string FilePath;

private:
    void DeleteAllCurves();

    OwningVector<CCalibrationCurve> curves_;
};

// The set of a calibration-set file for the settings' calibration pool:
// nullptr unless the file was read whole.
std::unique_ptr<CCalibrationSet> ReadWholeCalibrationSet(const std::string& path, TStringList& lines);
