// Construction of a parameter set from a parameter file or from a device.
#include "devicesetup/ParaSet.h"
#include "devicesetup/ParaText.h"
#include "devicesetup/ProbeFile.h"

#include "devicesetup/SetupTreeNodes.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/RepeatedRead.h"
#include "devicesetup/DeviceIdentity.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/TextLookup.h"
#include "platform/Errors.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

// The value of a parameter-file key as an integer, or fallback when the key
// is missing or its value is not a number.
long long KeyNumber(const TStringList& lines, const std::string& key, long long fallback)
{
    long long value = 0;
    return TryStrToInt64(GetKeyValue(key, lines), value) ? value : fallback;
}

constexpr int ParaFileEmptyTextId = 6250;
constexpr int ParaFileUnreadableTextId = 6251;
constexpr int ParaFileNotConvertibleTextId = 6252;

// What the file at path holds now, taken before the set reads it: a change
// made while it is read shows at the next save.
CParaSet::OwnFile StampOf(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return {};
    return {path, StampFile(path, bytes)};
}

} // namespace

bool CParaSet::SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(NativePath(a), NativePath(b), error) && !error;
}

CParaSet::CParaSet(ParaSetSource from, const std::string& source, int8_t userLevel, QTreeWidgetItem* rootNode,
                   CComPortQEL2* port)
    : Identification(source), UserLevel(userLevel), Port(port), RootNode(rootNode)
{
    try {
        if (from == ParaSetSource::ParameterFile) {
            FilePath = source;
            ConstructFromFile();
        } else {
            // Read from the device just identified on the line.
            const OwnDeviceScope own(*this);
            ConstructFromDevice();
        }
    } catch (...) {
        // A half-built branch would refer to a set that never existed.
        DeleteSetupChildren(RootNode);
        throw;
    }
}

CParaSet::~CParaSet()
{
    // The parameters of the branch refer to the set; they go with it.
    DeleteSetupChildren(RootNode);
    DropProbeData();
}

bool CParaSet::InCurveJumpTable(int address) const
{
    if (!HasCalibrationSet || !CalibrationSet || address < CurveJumpTableAddress)
        return false;
    const int curves = std::max(1, CalibrationSet->Curves.Count() + UnreadCurves);
    return address <= CurveJumpTableAddress + 2 * curves;
}

bool CParaSet::DeviceAddressKnown(int address) const
{
    const bool table0 = address <= -2000 && address >= -2000 - (Table0WordCount - 1);
    return FromFile || !table0 || Table0Address >= 0;
}

void CParaSet::NoteChangedAddress(uint32_t address)
{
    if (std::find(ChangedAddresses.begin(), ChangedAddresses.end(), address) == ChangedAddresses.end())
        ChangedAddresses.push_back(address);
}

void CParaSet::NoteEditedAddress(uint32_t address)
{
    NoteChangedAddress(address);
    if (std::find(EditedAddresses.begin(), EditedAddresses.end(), address) == EditedAddresses.end())
        EditedAddresses.push_back(address);
}

CMessfeld* CParaSet::AdoptProbeSet(std::unique_ptr<CMessfeld> set)
{
    OwnProbeSet = std::move(set);
    ProbeSet = OwnProbeSet.get();
    return ProbeSet;
}

void CParaSet::ChooseProbeSet(CMessfeld* set)
{
    if (OwnProbeSet.get() != set)
        OwnProbeSet.reset();
    ProbeSet = set;
}

bool CParaSet::SaveProbeSetInto(CQelDatei& file)
{
    if (!SaveProbeSetIntoFile(file, ProbeSet))
        return false;
    if (OwnProbeSet && std::find(file.Fields.begin(), file.Fields.end(), OwnProbeSet.get()) != file.Fields.end())
        (void)OwnProbeSet.release(); // the file holds it now
    return true;
}

void CParaSet::DropProbeData()
{
    ProbeSet = nullptr;
    OwnProbeSet.reset();
    ProbeFile.reset();
    ProbeFileNotWhole = false;
    ProbeSetIndex = -1;
}

bool CParaSet::FilesHoldSet() const
{
    const auto holds = [](const OwnFile& own, const std::string& path, const std::string& content) {
        if (!own.Stamp.Known || path.empty() || own.Path != path)
            return false;
        BytePrint print;
        print.Add(content);
        return print.Value() == own.Stamp.ContentPrint;
    };
    if (!holds(OwnParaFile, FilePath, ParaLines.Text()))
        return false;
    if (!HasCalibrationSet || !CalibrationSet)
        return true;
    TStringList hexLines;
    return CalibrationSet->WriteToLines(hexLines, CalibrationSetAddress)
           && holds(OwnHexFile, OwnHexFile.Path, hexLines.Text());
}

void CParaSet::FinishConstruction()
{
    try {
        ParseIdentification();
    } catch (const EConvertError&) {
        if (!FromFile)
            throw;
        // The identification line, the file's first, does not read (its
        // protocol or parameter-structure version, or a field of its
        // "Rev." form, is no number): the message names the file and the
        // line in the interface's language. A value of another line never
        // stops the set; it takes its parameter's default.
        throw EUserReason(GetText(ParaFileNotConvertibleTextId) + FilePath + "\r\n" + QuotedPiece(Identification));
    }
    BuildParaTree();
    ExpandNewBranch();
}

void CParaSet::ConstructFromFile()
{
    FromFile = true;
    OwnParaFile = StampOf(FilePath);
    if (!ParaLines.LoadFromFile(FilePath)) {
        const int reason = errno;
        throw EUserReason(GetText(ParaFileUnreadableTextId) + FilePath + "\r\n" + SystemErrorText(static_cast<unsigned>(reason)));
    }
    if (ParaLines.Count() == 0)
        throw EUserReason(GetText(ParaFileEmptyTextId) + FilePath);
    Identification = ParaLines[0];

    // The calibration set's name is a plain file name beside the file ("?"
    // marks it missing); any other text is named like every value that is
    // no value of its kind, and the set takes the default name.
    std::string nameText;
    int nameLine = 0;
    const bool nameUnreadable =
        FileValue("Para_CAL_SET_NAME", nameText, &nameLine) && nameText != "?" && !IsPlainSetName(nameText);
    if (nameUnreadable)
        NoteUnreadableLine(nameLine);
    const long long serial = KeyNumber(ParaLines, "Para_SNR", 0);
    SerialNumber = serial >= INT32_MIN && serial <= UINT32_MAX ? static_cast<uint32_t>(serial) : 0;
    Words.assign(static_cast<size_t>(2 * ParaLines.Count()), PARA_WORD_UNREAD);

    CalSetRevision = static_cast<uint16_t>(KeyNumber(ParaLines, "Para_CAL_SET_REVNR", 1));
    CalibrationSetName = GetKeyValue("Para_CAL_SET_NAME", ParaLines);
    if (nameUnreadable)
        CalibrationSetName.clear();
    CalSetCount = static_cast<uint16_t>(KeyNumber(ParaLines, "Para_CAL_SET_COUNT", 0));
    FiMValueLow = static_cast<uint32_t>(KeyNumber(ParaLines, "Para_FI_MVALUE_LOW", 0)) & 0xFFFF;
    FiMValueHigh = static_cast<uint32_t>(KeyNumber(ParaLines, "Para_FI_MVALUE_HIGH", 4095)) & 0xFFFF;

    const std::string folder = ExtractFilePath(FilePath);
    if (!CalibrationSetName.empty() && CalSetCount > 0)
        LoadCalibrationSetFile(folder);

    if (CalibrationSetName.empty()) {
        const std::string serialText = IntToStr(SerialNumber);
        TStringList types;
        SplitString(GetText(DeviceTypeListText), '#', types);
        const std::string picture = IntToStr(NodePicture(RootNode));
        CalibrationSetName = "???_" + serialText;
        for (int i = 1; i < types.Count(); i += 2) {
            if (types[i] == picture) {
                CalibrationSetName = types[i - 1] + "_" + serialText;
                CalibrationSetPath = folder + CalibrationSetName + ".hex";
                break;
            }
        }
    }
    // The file saved again holds the name the set shows.
    if (nameUnreadable)
        SetFileValue("Para_CAL_SET_NAME", CalibrationSetName);

    // A parameter file may hold the measuring conditions of any device; the
    // group builder drops the group when its row yields nothing.
    HasConditions = true;
    FinishConstruction();
}

void CParaSet::LoadCalibrationSetFile(const std::string& folder)
{
    if (!IsPlainSetName(CalibrationSetName))
        return;
    const std::string path = folder + CalibrationSetName + ".hex";
    if (!FileExists(path))
        return;
    OwnFile stamp = StampOf(path);
    std::unique_ptr<CCalibrationSet> set;
    std::string reason;
    try {
        errno = 0;
        set.reset(CCalibrationSet::CreateFromFile(path, HexLines));
    } catch (const Exception&) {
        const int code = errno;
        reason = code != 0 ? SystemErrorText(static_cast<unsigned>(code))
                           : InterfaceText("Die Datei ist gr\xF6\xDF" "er als jeder Kalibriersatz.",
                                           "The file is larger than any calibration set.");
    }
    // A set not read whole is never attached: it would be saved or written
    // into a device as if it were the sensor's. The user hears which file
    // and why, since the set's calibrations are missing from its branch.
    if (!set || set->State != 1) {
        if (reason.empty())
            reason = InterfaceText("Ihr Inhalt ist kein vollst\xE4ndiger Kalibriersatz (die Datei ist besch\xE4" "digt).",
                                   "Its content is no complete calibration set (the file is damaged).");
        CalibrationFileFault =
            InterfaceText("Der Kalibriersatz neben der Parameterdatei wurde nicht geladen; dem Satz fehlen seine "
                          "Kalibrierungen. Die Datei bleibt, wie sie ist:",
                          "The calibration set beside the parameter file was not loaded; the set lacks its "
                          "calibrations. The file stays as it is:")
            + "\r\n" + path + "\r\n" + reason;
        CalibrationSetPath.clear();
        CalSetCount = 0;
        return;
    }
    CalibrationSet = std::move(set);
    CalibrationSetPath = path;
    OwnHexFile = std::move(stamp);
    HasCalibrationSet = true;
    CalibrationSetAddress = CalibrationSet->BaseAddress;
}

bool CParaSet::ReadTableAddresses()
{
    if (!Port)
        return false;
    int error = 0;
    const auto table = [&](int index, uint16_t& address) {
        return ReadRepeated(error, [&](int& e) { return Port->ReadTableAddress(e, index, address); });
    };
    uint16_t start = 0;
    uint16_t end = 0;
    if (!table(2, start) || !table(3, end)) {
        NoteReadFailure(InterfaceText("Lage des Parameterblocks", "place of the parameter block"), error);
        return false;
    }
    BlockStart = start;
    BlockEnd = end;
    // A block that ends before it starts holds no words.
    if (BlockEnd < BlockStart)
        return false;
    // A device without a calibration set or table 0 answers so; only a
    // read the line lost is told.
    uint16_t address = 0;
    if (table(4, address))
        CalibrationSetAddress = address;
    else
        NoteReadFailure(InterfaceText("Lage des Kalibriersatzes", "place of the calibration set"), error);
    if (table(0, address))
        Table0Address = address;
    else
        NoteReadFailure(InterfaceText("Lage der Tabelle 0", "place of table 0"), error);
    return true;
}

bool CParaSet::ReadRepeated(int& error, const std::function<bool(int&)>& read)
{
    return Port && RepeatRead(*Port, CComPortQEL2::LineAttempts, error, read);
}

void CParaSet::NoteReadFailure(const std::string& what, int error)
{
    if (!ErrorCode::IsDeviceError(error))
        ReadFailures.push_back({what, error});
}

std::vector<std::string> CParaSet::ReadFailureLines() const
{
    std::vector<std::string> lines;
    for (const ReadFailure& failure : ReadFailures)
        lines.push_back(LineFailureText(InterfaceText("Nicht gelesen: ", "Not read: ") + failure.What + " - ",
                                        failure.Error));
    return lines;
}

void CParaSet::ConstructFromDevice()
{
    FromFile = false;
    // Line 0 of the parameter lines is the identification, also for a device
    // without a parameter block, so that a saved file starts with it.
    ParaLines.Add(Identification);
    if (!ReadTableAddresses()) {
        HasConditions = false;
        HasCalibrationSet = false;
        FinishConstruction();
        return;
    }
    Words.assign(static_cast<size_t>(BlockEnd + 1 - BlockStart) / 2, PARA_WORD_UNREAD);
    ParseIdentification();

    HasConditions = RowHasParameters(ConditionsRowBlock);

    // The block-end presets are the default 1:1 curve kept in the last 20
    // words; a shorter block has no room for it and gets no calibration set.
    if (!RowHasParameters(CurveRowBlock) || CalibrationSetAddress == -1 || Words.size() < 20) {
        HasCalibrationSet = false;
        FinishConstruction();
        return;
    }

    HasCalibrationSet = true;
    const size_t n = Words.size();
    auto word = [&](size_t k) -> int32_t& { return Words[n - k]; };
    word(1) = 4095;
    FiMValueHigh = 4095;
    word(2) = 0;
    FiMValueLow = 0;
    word(3) = 0;
    word(4) = 0x4649;
    word(5) = BlockEnd - 3;
    word(6) = BlockEnd - 3;
    word(7) = 2;
    // Word 13 from the end (block end - 25: material, secondary quantity
    // and language of the 1:1 curve) holds parameters the user edits: it
    // is read from the device like every other parameter word, so that the
    // editor shows what the device holds and a write sends back only the
    // bits the user changed.
    word(19) = BlockEnd - 7;
    word(20) = BlockEnd - 5;

    if (!ReadCalibrationHeader()) {
        // Without range, count and revision there is no calibration set to
        // show; the rest of the set is shown, and the page names what was
        // not read.
        HasCalibrationSet = false;
        FinishConstruction();
        return;
    }
    CalibrationSet = std::make_unique<CCalibrationSet>();
    CalibrationSet->CurveCount = CalSetCount;
    CalibrationSet->Revision = CalSetRevision;
    ReadSerialNumber();
    CalibrationSet->SerialNumber = SerialNumber;
    CalibrationSet->Name = DeviceType + "_" + IntToStr(SerialNumber);
    ReadCurves();
    FinishConstruction();
}

bool CParaSet::ReadCalibrationHeader()
{
    int error = 0;
    const auto word = [&](int address, uint16_t& value) {
        return ReadRepeated(error, [&](int& e) { return Port->ReadWord(e, static_cast<uint16_t>(address), value); });
    };
    uint16_t high = 0;
    uint16_t low = 0;
    uint16_t count = 0;
    uint16_t revision = 0;
    if (!word(BlockEnd - 1, high) || !word(BlockEnd - 3, low) || !word(BlockStart + 24, count)
        || !word(BlockStart + 20, revision)) {
        NoteReadFailure(InterfaceText("Messwertbereich, Kurvenanzahl und Revision des Kalibriersatzes",
                                      "measuring-value range, curve count and revision of the calibration set"),
                        error);
        return false;
    }
    const size_t n = Words.size();
    Words[n - 1] = high;
    FiMValueHigh = high;
    SetKeyValue("Para_FI_MVALUE_HIGH", ParaLines, IntToStr(high));
    Words[n - 2] = low;
    FiMValueLow = low;
    SetKeyValue("Para_FI_MVALUE_LOW", ParaLines, IntToStr(low));
    CalSetCount = count;
    CalSetRevision = revision == 0 ? 1 : revision;
    return true;
}

void CParaSet::ReadSerialNumber()
{
    int error = 0;
    const auto word = [&](int address, uint16_t& value) {
        return ReadRepeated(error, [&](int& e) { return Port->ReadWord(e, static_cast<uint16_t>(address), value); });
    };
    // Half a serial number is another device's number: it is taken only
    // with its high half.
    uint16_t low = 0;
    uint16_t high = 0;
    if (word(BlockStart + 2, low) && word(BlockStart, high))
        SerialNumber = static_cast<uint32_t>(high) * 65536u + low;
    else
        NoteReadFailure(InterfaceText("Seriennummer im Parameterblock", "serial number in the parameter block"), error);
}

void CParaSet::ReadCurves()
{
    const int count = CalSetCount;
    int failed = 0;
    int silent = 0;
    for (int k = 1; k <= count && k <= MaxDeviceCurves; ++k) {
        int error = 0;
        auto curve = std::make_unique<CCalibrationCurve>(k);
        // A curve is read again whole: its texts, parameters and points
        // are one curve only together.
        if (ReadRepeated(error, [&](int& e) { return Port->ReadCalibrationCurve(*curve, e); })) {
            CalibrationSet->AppendCurve(std::move(curve));
            silent = 0;
            continue;
        }
        ++failed;
        // A device that no longer answers has no further curves to give:
        // two curves in a row without an answer end the reading, and the
        // curves not asked for count as not read.
        if (error == ErrorCode::Timeout && ++silent >= 2) {
            failed += std::min(count, MaxDeviceCurves) - k;
            break;
        }
    }
    // The count the device reported, less the curves that could not be
    // read; curves past the last one asked for still count. The curves left
    // out are kept in mind: the set is not the device's whole set.
    UnreadCurves = failed;
    CalibrationSet->CurveCount = static_cast<unsigned>(count - failed);
    if (CalibrationSet->CurveCount > 0) {
        CalibrationSet->State = 1;
        CalibrationSet->UpdateOffsets();
    } else {
        CalibrationSet->State = 0;
    }
}
