#pragma once
// The parameter set of one measuring device or of one parameter file
// (".mkp"): the device's identity (type, firmware, protocol and
// parameter-structure versions, derivate, serial number), the raw parameter
// words of its parameter block, the parameter-file lines, its calibration
// set and the branch of the device-setup tree its parameters are shown in.
//
// Ownership: the set owns its line lists, word vectors and calibration set
// (which owns its curves). The tree owns the nodes; the device-setup page
// owns the set, which is the data of its root node.
#include "devicesetup/CalibrationSet.h"
#include "platform/FileStamp.h"
#include "platform/StringList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CComPortQEL2;
class QTreeWidgetItem;
class CPara;
class CQelDatei;
class CMessfeld;
class QObject;

// A parameter word of a set not yet read from the device.
inline constexpr int32_t PARA_WORD_UNREAD = static_cast<int32_t>(0x80000000u);

// Where a set comes from; the caller says which, so that an identification
// text that happens to name an existing file is never read as one.
enum class ParaSetSource { ParameterFile, Device };

struct ParaVersionNumber {
    int32_t Major = -1;
    int32_t Minor = -1;
    int32_t Build = 0;
};

// The first name of the device-type list (text 5827) with the picture of
// type; the type itself when the list does not name it.
std::string CanonicalDeviceTypeName(const std::string& type);
// The picture of a device type's node; -1 for a type not in the list.
int DeviceTypePicture(const std::string& type);

class CParaSet {
public:
    // The device type names, each followed by the picture of its node;
    // names sharing a picture are spellings of one type, the first canonical.
    static constexpr int DeviceTypeListText = 5827;
    static constexpr int ParameterFilePicture = 6;
    // Catalogue blocks of group rows searched by type and version.
    static constexpr int CurveRowBlock = 10200;
    static constexpr int ConditionsRowBlock = 10400;
    static constexpr int Table0WordCount = 40;
    // Curves a device is asked for at most.
    static constexpr int MaxDeviceCurves = 127;
    // Builds the set from a parameter file (source: its path) or from the
    // device behind port (source: the device's identification text). A file
    // that cannot be read or is empty throws Exception; an identification
    // with a field that is not a number throws EConvertError.
    CParaSet(ParaSetSource from, const std::string& source, int8_t userLevel, QTreeWidgetItem* rootNode,
             CComPortQEL2* port);
    ~CParaSet();
    CParaSet(const CParaSet&) = delete;
    CParaSet& operator=(const CParaSet&) = delete;

    // Table 2 (block start) and 3 (block end) must be read, and the block
    // must not end before it starts; tables 4 (calibration set) and 0 may
    // be refused by the device. Each read is repeated while the line loses
    // it; one that fails even so is listed in ReadFailures.
    bool ReadTableAddresses();
    // Parses Identification into the identity members; a leading
    // "SW_Version=" is removed from Identification itself. Always true.
    bool ParseIdentification();
    // The id of the primary measured quantity: for parameter-structure
    // versions from 1.2.0 the high byte of word 5, else 1; 0 while unread.
    unsigned GetPrimaryQuantity() const;
    // The curve selected for measuring (low 16 bits of word 9): 0 none,
    // k curve k; 0 while unread.
    int32_t GetActiveCurve() const;
    // Whether ParaVersion lies in the range of fields 1 and 2 of a
    // catalogue group row.
    bool MatchesVersionRange(const TStringList& fields) const;
    // The fields of the first row of the catalogue block starting at
    // firstId that matches DeviceType and ParaVersion; false when none does.
    bool FindGroupRow(int firstId, TStringList& fields) const;
    // Whether the matching row of the block has a parameter count of 1 or more.
    bool RowHasParameters(int firstId) const;
    // The jump table of a set with a calibration set: from block address 26
    // one curve address per entry, the block-end curve first, then one per
    // curve (room for at least one kept). Some catalogue rows put parameters
    // there (the DAC factor and offset at 26 and 28); the table wins: those
    // are shown read-only and never written as parameter words.
    static constexpr int CurveJumpTableAddress = 26;
    bool InCurveJumpTable(int address) const;
    // Whether the device word of a parameter address has a known place: a
    // set read from a device that answers no table-0 address cannot say
    // where the words of table 0 lie, so they are neither edited nor sent.
    bool DeviceAddressKnown(int address) const;
    // The fields of the derivate block's row of DerivateName.
    bool FindDerivateRow(TStringList& fields) const;

    // The tree branch under RootNode: the group nodes in their order, each
    // filled from the first matching row of its catalogue block; a group
    // left without parameters is removed again. Once, by the constructor.
    bool BuildParaTree();
    // Fill their group node unless it has children already; true when the
    // node has children.
    bool AddGroupIdentification();
    bool AddGroupPorts();
    bool AddGroupConditions();
    bool AddGroupOffsetLines();
    bool AddGroupDerivate();
    // Rebuilds the current-measurement node's parameters for CurveInFocus.
    bool AddGroupCurve();
    // Rebuilds the calibrations node: the set-level parameters, the 1:1
    // node, one node per curve with the curve's parameters unless it is the
    // one measured with. False without a calibrations node.
    bool RebuildCalibrationNode();
    // The branch's group, curve and parameter nodes in the current language.
    void RelabelTree();
    // Adds the parameters of a group row (first id, count, then pairs of
    // index and id replacing, removing or appending ids) under parent,
    // unless parent has children. A row without count throws ERangeError,
    // a field that is not a number EConvertError.
    bool AddParaNodes(const TStringList& fields, QTreeWidgetItem* parent);
    // The parameter whose editor's combo box is control, searched depth
    // first from start (else the tree's selection, else RootNode).
    CPara* FindParaOfControl(const QObject* control, QTreeWidgetItem* start = nullptr) const;
    // The parameter of an address, searched from start or RootNode.
    CPara* FindParaByAddress(int address, QTreeWidgetItem* start = nullptr) const;

    // The value text of parameter p at address: a pseudo value, a field of
    // the curve in focus, or bits of a word, which is read from the device
    // (for a set from a parameter file: taken from its line) the first time
    // it is needed.
    std::string GetParaValue(int address, CPara* p);
    // Stores a value text of p into the word caches, the curve in focus or
    // the set's parameter-file lines. A value that is not a number for a
    // numeric type throws EConvertError naming the parameter's key.
    // entered: the value is the user's entry in the parameter's editor; into
    // a word not read yet it is kept in UnreadEntries (a value a parameter
    // stores back after reading, its default, is not).
    void StoreParaValue(int address, CPara* p, const std::string& value, bool entered = false);
    // The behaviour of Para_STOFF and of bit 0 of Para_FI_CURVEINFO: mode 0
    // the option text, 1 the option kind, 2 the text shown for the current
    // value, 4 applying the value chosen in the editor (chosen). False for
    // every other parameter and mode.
    bool HandleSpecialPara(int mode, CPara* p, std::string* text = nullptr, int chosen = 0);

    // The value of a parameter-file key: the first line whose text before
    // '=' is the key (in either spelling, "Para_" or "PARA_") with a value;
    // false when the key is missing. lineNumber: that line's number (1 the
    // identification).
    bool FileValue(const std::string& key, std::string& value, int* lineNumber = nullptr) const;
    // The lines of the parameter file whose value is no value of their
    // parameter's kind (no number, no string of '0' and '1' for bits, no
    // plain file name for the calibration set's name) as "n: key=value", n
    // the line's number, each once: the set takes them as missing keys,
    // with the parameter's default.
    std::vector<std::string> UnreadableFileValues;
    // Why the calibration-set file beside the parameter file was not
    // loaded, naming the file; empty when it was, or when there is none.
    std::string CalibrationFileFault;
    // Replaces the key's line, keeping its spelling, or appends one.
    void SetFileValue(const std::string& key, const std::string& value);

    bool FromFile = false;
    std::string FilePath;
    std::string Identification;
    uint32_t SerialNumber = 0;
    int8_t UserLevel = 1;
    CComPortQEL2* Port = nullptr;
    // The bus id the device answered at when the set was read; -1 for a set
    // of a parameter file (and one not read through the page).
    int BusId = -1;
    QTreeWidgetItem* RootNode = nullptr;
    std::string DeviceType;
    ParaVersionNumber ParaVersion;
    ParaVersionNumber ProtocolVersion; // major and minor only
    ParaVersionNumber SwVersion;
    std::string SwVersionText;
    std::string DerivateName;
    bool VersionSuffixU = false;
    uint32_t FiMValueLow = 0;
    uint32_t FiMValueHigh = 4095;
    QTreeWidgetItem* IdentificationNode = nullptr;
    QTreeWidgetItem* PortsNode = nullptr;
    bool HasConditions = false;
    QTreeWidgetItem* ConditionsNode = nullptr;
    QTreeWidgetItem* CurrentCurveNode = nullptr;
    bool HasCalibrationSet = false;
    QTreeWidgetItem* CalibrationNode = nullptr;
    bool HasOffsetLines = true;
    QTreeWidgetItem* OffsetLinesNode = nullptr;
    QTreeWidgetItem* DerivateNode = nullptr;
    int32_t CurveInFocus = -1;
    // The addresses of the words a device write sends, each once.
    std::vector<uint32_t> ChangedAddresses;
    // Adds address to ChangedAddresses unless it is listed already.
    void NoteChangedAddress(uint32_t address);
    // The same for a parameter's editor, which also lists the address in
    // EditedAddresses: when a rebuild has removed every parameter of such an
    // address, the device write leaves it out.
    void NoteEditedAddress(uint32_t address);
    std::vector<uint32_t> EditedAddresses;
    // What the user entered into words not read yet (their read failed):
    // per word cell, the bits entered and the mask they cover. They go into
    // the word once it is read; until then the editors show them.
    struct EnteredBits {
        uint32_t mask = 0;
        uint32_t bits = 0;
    };
    std::map<const int32_t*, EnteredBits> UnreadEntries;
    // Reads the unread word of cell from deviceAddress (two words for a
    // 32-bit value, the low half first when lowFirst), puts the entries into
    // it and keeps it in the cell. False with the port's error code when it
    // cannot be read; the entries stay then.
    bool ReadEnteredWord(int32_t& cell, int deviceAddress, bool wide, bool lowFirst, int& error);
    // Values read when shown (a word not read yet, the identification) come
    // only from the device the set was read from: the port may reach another
    // device by now (another port opened, another bus id addressed). While an
    // OwnDeviceScope of the set lives, the line is known to reach it (the set
    // is being read from the device just identified, or written after its
    // check); otherwise the device is asked who it is first
    // (SetDeviceOnLine). False when another device or none answers: nothing
    // is read, and LineRefusal says what the port reaches instead, for the
    // page to tell.
    bool OwnDeviceAnswers();
    std::string LineRefusal;
    class OwnDeviceScope {
    public:
        explicit OwnDeviceScope(CParaSet& set) : set_(set) { ++set_.ownDeviceScopes_; }
        ~OwnDeviceScope() { --set_.ownDeviceScopes_; }
        OwnDeviceScope(const OwnDeviceScope&) = delete;
        OwnDeviceScope& operator=(const OwnDeviceScope&) = delete;

    private:
        CParaSet& set_;
    };
    CPara* StoffPara = nullptr;
    bool Modified = false;
    TStringList HexLines;
    // What a file of the set held when the set last read or wrote it: a save
    // over that file asks first when another program changed it since.
    struct OwnFile {
        std::string Path;
        FileStamp Stamp;
        // Whether path is this file and another program changed it since.
        bool ChangedOnDisk(const std::string& path) const { return path == Path && FileDiffersFrom(path, Stamp); }
    };
    OwnFile OwnParaFile;
    OwnFile OwnHexFile;
    // Whether the set's own files hold the set as it stands: its parameter
    // lines, and its calibration set where it has one, are the bytes this
    // program last read from or wrote to them. Edits made before that are
    // no longer unsaved.
    bool FilesHoldSet() const;
    // Whether two paths name one file: the same text, or another spelling
    // of the same file on the disk.
    static bool SameFile(const std::string& a, const std::string& b);
    std::unique_ptr<CCalibrationSet> CalibrationSet;
    int32_t CalibrationSetAddress = -1;
    std::string CalibrationSetName;
    std::string CalibrationSetPath;
    int32_t SetParaNodeCount = 0;
    uint16_t CalSetRevision = 1;
    uint16_t CalSetCount = 0;
    // The curves the device reported that could not be read: the set's
    // calibration set is then not the device's whole set and is never
    // written back into it.
    int UnreadCurves = 0;
    // What the reading of the set from the device could not read although
    // every repeat was sent, with the code of the last failure: the page
    // tells the user, so that a part missing from the branch is never
    // taken for a part the device does not have.
    struct ReadFailure {
        std::string What;
        int Error = 0;
    };
    std::vector<ReadFailure> ReadFailures;
    // The lines that tell ReadFailures, in the interface's language.
    std::vector<std::string> ReadFailureLines() const;
    // One read of the device, sent again while it fails on the line
    // (RepeatRead); read(error) makes one attempt. False with the code of
    // the last failure once the attempts are spent.
    bool ReadRepeated(int& error, const std::function<bool(int&)>& read);
    TStringList ParaLines;
    std::vector<int32_t> Words;
    int32_t BlockStart = -1;
    int32_t BlockEnd = -1;
    std::vector<int32_t> Table0Words = std::vector<int32_t>(Table0WordCount, PARA_WORD_UNREAD);
    int32_t Table0Address = -1;
    std::unique_ptr<CQelDatei> ProbeFile;
    // The probe file was not read whole (probes of its sets are missing): it
    // is written over only once the user agreed.
    bool ProbeFileNotWhole = false;
    int32_t ProbeSetIndex = -1;
    // The current probe set: one of the probe file's, or OwnProbeSet.
    CMessfeld* ProbeSet = nullptr;
    // The probe file owns the probe sets it holds; a current probe set in no
    // file is the parameter set's own and held here until a file takes it.
    std::unique_ptr<CMessfeld> OwnProbeSet;
    // Makes set, which is in no file, the current probe set, held by the
    // parameter set; a previous set of its own goes. Returns the set.
    CMessfeld* AdoptProbeSet(std::unique_ptr<CMessfeld> set);
    // Makes set (one of the probe file's, or none) the current probe set; a
    // set of the parameter set's own that is not set goes.
    void ChooseProbeSet(CMessfeld* set);
    // Saves the current probe set into file (SaveProbeSetIntoFile); a set of
    // the parameter set's own that the file took is the file's from then on.
    bool SaveProbeSetInto(CQelDatei& file);
    // Deletes the probe file and a probe set of the parameter set's own: no
    // probe file, probe set or probe-set index is left.
    void DropProbeData();

private:
    int ownDeviceScopes_ = 0;
    void ConstructFromFile();
    void ConstructFromDevice();
    // Both ways end here: the identity parsed again, the branch built.
    void FinishConstruction();
    // Loads the ".hex" file named by CalibrationSetName beside the
    // parameter file, when the name is a plain file name.
    void LoadCalibrationSetFile(const std::string& folder);
    // Lists a read that failed on the line in ReadFailures; the device's
    // own refusal (it has no such thing) is no failure.
    void NoteReadFailure(const std::string& what, int error);
    // The device path's reads of range, count and revision; false when one
    // failed.
    bool ReadCalibrationHeader();
    void ReadSerialNumber();
    void ReadCurves();
    void ParseRevForm(const std::string& head, const std::string& tail);
    void ParseWordForm();
    void CanonicalDeviceType();
    // The first option of Para_STOFF: the primary quantity's name for a
    // PQT720, else the 1:1 curve's text.
    std::string FirstCurveOption() const;
    // A group node under RootNode with its text and picture.
    QTreeWidgetItem* NewGroupNode(const std::string& text, int picture);
    bool FillGroup(QTreeWidgetItem* node, int firstId);
    // The parameters of the per-curve row under node.
    void AddCurveParameters(QTreeWidgetItem* node);
    // The new branch open one level, or all levels for a user of level 1
    // while only changeable parameters are shown.
    void ExpandNewBranch();
    // The value of p's parameter-file line, as FileValue gives it, when it
    // reads as a value of p; a line whose value does not is listed in
    // UnreadableFileValues and taken as missing (false).
    bool ReadableFileValue(const CPara& p, std::string& value);
    // Lists the parameter-file line (numbered from 1) in UnreadableFileValues.
    void NoteUnreadableLine(int lineNumber);
    // Reads one word, or two for a 32-bit parameter; false when a read
    // failed, with the port's error code in error.
    bool ReadDeviceValue(int address, bool wide, bool lowFirst, uint32_t& value, int& error);
    // Puts the entries kept for an unread cell into the value just read.
    uint32_t WithEntries(const int32_t* cell, uint32_t value);
};
