#pragma once
// Whether a parameter set's calibration set fits where the device keeps it:
// one jump-table entry per curve in the parameter block, from block start +
// 28 up to the block-end curve header at block end - 41; the curve blocks'
// image in the device's 16-bit memory, clear of the parameter block; every
// name and unit within the 31 characters a curve block holds. A set that
// does not fit is written neither into the device nor into files.
#include <string>

class CParaSet;

inline constexpr int CurveTextMaxLength = 31;
// "Name or unit of a curve is longer than 31 characters: "
inline constexpr int CurveTextTooLongTextId = 6247;

// The number of curves the set can hold: the jump-table entries between the
// block's words and its block-end curve header, and no more than a device is
// read with (CParaSet::MaxDeviceCurves). A set whose block is not known (one
// from a parameter file) holds what the block of its device type leaves room
// for, or that many for a type the program does not know.
int CurveCapacity(const CParaSet& set);

// Whether one more curve fits the set's jump table.
bool CurveRoomLeft(const CParaSet& set);

// The message for a curve that was not added because the set is full.
std::string CurveRoomText(const CParaSet& set);

// Empty when the calibration set fits; else the message why it is not
// written, in the interface's language.
std::string CalibrationSetMisfit(const CParaSet& set);
