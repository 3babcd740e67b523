/*
 * Builds calibration curves and keeps a set's curves in two lists that must stay in step: the
 * names in Curves and the owned objects in curves_. Curves enter through AppendCurve, either from
 * a file by way of CreateFromFile or from the device port through the overrides SetIdentity,
 * NewCurve, AddCurve and SetCurveCount. Offsets is derived from the block sizes, so UpdateOffsets
 * has to run after a change to the list or to a curve's texts or points. ReadWholeCalibrationSet
 * reduces the outcomes of a file read to a whole set or nullptr.
 */
#include "devicesetup/CalibrationSet.h"

#include "platform/Errors.h"
#include "platform/FileIO.h"

#include <algorithm>

CCalibrationCurve::CCalibrationCurve(int number) : CalibrationCurveData(number)
{
    Name = "namenlos_" + std::to_string(number);
    Divisor = 1;
    TempSetPoint = 400;
    DacRange = 4000;
    Frequency = 3500;
    PointCount = 2;
    PrimaryValues = {0, 4095};
    SecondaryValues = {0, 4095};
}

std::unique_ptr<CCalibrationCurve> CCalibrationCurve::CreateCopy(int number, const CCalibrationCurve& other)
{
    auto curve = std::make_unique<CCalibrationCurve>(number);
    // The assignment copies the base part, its Number included, so the new number is set again
    // after it.
    static_cast<CalibrationCurveData&>(*curve) = other;
    curve->Number = number;
    const auto points = static_cast<size_t>(std::max(other.PointCount, 0));
    curve->PrimaryValues.resize(points, 0);
    curve->SecondaryValues.resize(points, 0);
    return curve;
}

int CCalibrationCurve::GetBlockSize() const
{
    const int texts = static_cast<int>(Name.size() + Unit.size());
    // Name "abc" and unit "mm" are 5 characters, so with 2 points: 34 + 2 + 5 + 1 + 8 = 50.
    // AppendBlock must write exactly this many bytes, or the offsets and the file's block
    // addresses miss their blocks.
    return HeaderBytes + 2 + texts + (texts % 2) + 4 * PointCount;
}

CCalibrationSet::~CCalibrationSet() = default;

void CCalibrationSet::DeleteAllCurves()
{
    curves_.clear();
    Curves.Clear();
    CurveCount = 0;
}

CCalibrationCurve* CCalibrationSet::AppendCurve(std::unique_ptr<CCalibrationCurve> curve)
{
    Curves.Add(curve->Name);
    CCalibrationCurve* added = curves_.push_back(std::move(curve));
    CurveCount = static_cast<unsigned>(Curves.Count());
    return added;
}

CCalibrationCurve* CCalibrationSet::AddCurve(std::unique_ptr<CCalibrationCurve> curve)
{
    CCalibrationCurve* added = AppendCurve(std::move(curve));
    UpdateOffsets();
    return added;
}

CCalibrationCurve* CCalibrationSet::Curve(int index) const
{
    if (index < 0 || index >= Curves.Count() || static_cast<size_t>(index) >= curves_.size())
        return nullptr;
    return curves_[static_cast<size_t>(index)];
}

void CCalibrationSet::ExchangeCurves(int a, int b)
{
    Curves.Exchange(a, b);
    curves_.Swap(static_cast<size_t>(a), static_cast<size_t>(b));
}

bool CCalibrationSet::DeleteCurve(int index)
{
    if (!Curve(index))
        return false;
    curves_.erase(static_cast<size_t>(index));
    Curves.Delete(index);
    UpdateOffsets();
    CurveCount = static_cast<unsigned>(Curves.Count());
    State = 2;
    return true;
}

int CCalibrationSet::UpdateOffsets()
{
    Offsets.clear();
    int sum = 0;
    for (int i = 0; i < Curves.Count(); ++i) {
        if (i == 0)
            Offsets.push_back(0);
        // Curve(i) is non-null because names and curves are in step. Blocks of 54 and 50 bytes
        // give Offsets 0, 54, 104 and the result 104.
        sum += Curve(i)->GetBlockSize();
        Offsets.push_back(sum);
    }
    return sum;
}

void CCalibrationSet::SetIdentity(const std::string& name, uint32_t number, int revision, int curveCount,
                                  int baseAddress)
{
    State = 1;
    Name = name;
    SerialNumber = number;
    Revision = revision;
    // The announced count holds until the first curve arrives; from then on AppendCurve sets it to
    // the list's length.
    CurveCount = static_cast<unsigned>(std::max(curveCount, 0));
    BaseAddress = baseAddress;
}

std::unique_ptr<CalibrationCurveData> CCalibrationSet::NewCurve(int number)
{
    // Makes the set's own curve type, so that AddCurve can later take the object over instead of
    // copying it.
    return std::make_unique<CCalibrationCurve>(number);
}

void CCalibrationSet::AddCurve(std::unique_ptr<CalibrationCurveData> curve)
{
    if (!curve)
        return;
    if (auto* own = dynamic_cast<CCalibrationCurve*>(curve.get())) {
        curve.release();
        AddCurve(std::unique_ptr<CCalibrationCurve>(own));
        return;
    }
    auto copy = std::make_unique<CCalibrationCurve>(curve->Number);
    static_cast<CalibrationCurveData&>(*copy) = *curve;
    AddCurve(std::move(copy));
}

void CCalibrationSet::SetCurveCount(int count)
{
    // The set lists what was read; the count never claims more.
    CurveCount = static_cast<unsigned>(std::clamp(count, 0, Curves.Count()));
}

CCalibrationSet* CCalibrationSet::CreateFromFile(const std::string& path, TStringList& lines)
{
    lines.Clear();
    // A set describes a sensor's calibration memory: a few kilobytes as
    // text. The list of sets is read at every start, so a file far beyond
    // that (damaged, or another file under the name) is refused unread.
    constexpr size_t kLargestSetFile = size_t(16) << 20;
    std::string text;
    bool tooLarge = false;
    if (!ReadFileHead(path, text, kLargestSetFile, SIZE_MAX, &tooLarge))
        throw Exception("cannot read the calibration-set file " + path);
    if (tooLarge)
        throw Exception("the calibration-set file " + path + " is larger than any calibration set");
    lines.SetText(text);
    auto set = std::make_unique<CCalibrationSet>();
    set->FilePath = path;
    set->ReadFromLines(lines, true, nullptr);
    // ReadFromLines leaves absolute addresses in Offsets; this replaces them with distances from
    // the base address, also after a failed read that kept some curves.
    set->UpdateOffsets();
    return set.release();
}

std::unique_ptr<CCalibrationSet> ReadWholeCalibrationSet(const std::string& path, TStringList& lines)
{
    std::unique_ptr<CCalibrationSet> set;
    try {
        set.reset(CCalibrationSet::CreateFromFile(path, lines));
    } catch (const Exception&) {
        return nullptr;
    }
    // A readable file with faulty content does not throw; State 0 alone tells it.
    if (set->State != 1)
        return nullptr;
    return set;
}
