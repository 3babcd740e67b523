// Load and Save of the settings object: the general sections, and the order
// in which the feature sections (OptionenFeatures.cpp) are visited.
#include "app/Optionen.h"
#include "app/SettingsIO.h"

#include "modules/FolderHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <cmath>
#include <limits>

namespace {

constexpr const char* kTerminalFileName = "LastReadedTerminal.qel";

// lastaktivfeatures: an empty or missing text gives 18, a number is
// truncated toward zero, and a text that is no number is taken like an
// empty one instead of ending the start.
int FeatureBits(const std::string& text)
{
    constexpr int kDefault = 18;
    double value = 0;
    if (text.empty() || !TryStrToFloatAnySep(text, value) || !std::isfinite(value))
        return kDefault;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

std::string COptionen::DefaultTerminalBuffer() const
{
    std::string appData;
    if (GetSpecialFolderPath(SpecialFolder::AppData, true, appData))
        return AddTrailingBackslash(appData) + "Quendra/KelmoTools/" + kTerminalFileName;
    std::string folder = ProjectPath;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + kTerminalFileName;
}

bool COptionen::Load(IniInterface& source)
{
    const SettingsReader in(*SettingsStore, source);

    ProgName = "KelmoTools";
    ProgVersion = 325;

    ExportPath = in.Text("defaults", "exportpath", "");
    if (FirstRun != 0)
        ProgPath = in.Text("defaults", "progpath", ProgramFolder());
    ProjectPath = in.Text("defaults", "projectpath", "");
    if (!DirectoryExists(ProjectPath))
        ChooseRootDirectory();

    LanguageFilePath = in.Text("defaults", "extern_otherlanguagepath", "");
    PortIndex = in.Integer("defaults", "portindex", 0);
    BaudIndex = in.Integer("defaults", "baudindex", 0);
    HandshakeIndex = in.Integer("defaults", "handshakeindex", 0);
    ProtocolIndex = in.Integer("defaults", "protocolindex", 0);
    ComMonitor = in.Boolean("defaults", "commonitor", false);
    DelayIfNoReceive = in.Integer("defaults", "delay_ifnoreceive", 20);
    LastActiveFeatures = FeatureBits(in.Text("defaults", "lastaktivfeatures", ""));
    DefaultUserName = in.Text("defaults", "default_user_name", "");
    DefaultCompanyName = in.Text("defaults", "default_company_name", "");

    // A path whose file is missing now (an unmounted drive, a card not
    // inserted) stays in the pool without a set, so that the next save does
    // not erase it for good.
    ClearCalibrationPool();
    for (const std::string& path : in.List("calibfilelocations")) {
        if (path.empty())
            continue;
        std::unique_ptr<CalibrationPoolSet> set;
        if (FileExists(path)) {
            TStringList lines;
            set = ReadCalibrationPoolSet(path, lines);
        }
        AddCalibration(path, std::move(set));
    }

    while (MaterialRecords.Count() > CCalDataVector::BuiltInCount)
        MaterialRecords.Delete(MaterialRecords.Count() - 1);
    MaterialRecords.AddUserRecords(in.List("materialdata"));

    SensorIdFirst = in.Integer("monitor", "sensorID_first", 1);
    SensorIdLast = in.Integer("monitor", "sensorID_last", 1);
    MonitorTriggerValue = in.Integer("monitor", "monitortriggervalue", -1);
    MonitorTrigger = in.Integer("monitor", "monitortrigger", 0);
    SubSensorIdFirst = in.Integer("monitor", "subsensorID_first", 16);
    SubSensorIdLast = in.Integer("monitor", "subsensorID_last", 17);
    Transmitiv = in.Integer("monitor", "transmitiv", 0);
    Methode = in.Integer("monitor", "methode", 32);
    DimX = in.Integer("monitor", "dim_x", 10);
    DimY = in.Integer("monitor", "dim_y", 2);
    RasterX = in.Integer("monitor", "raster_x", 100);
    RasterY = in.Integer("monitor", "raster_y", 100);
    Overlap = in.Integer("monitor", "overlap", 0);
    Factor = in.Text("monitor", "factor", "");
    Divisor = in.Text("monitor", "divisor", "");
    Offset = in.Text("monitor", "offset", "");
    Visualisation = in.Integer("monitor", "visualisation", 0);

    LoadAnalysis(in);

    EnableArchiv = in.Integer("archiv", "enablearchiv", 1);
    ArchivLocation = in.Text("archiv", "location", "");
    ArchivFirma = in.Text("archiv", "firma", "");
    ArchivMaterial = in.Text("archiv", "material", "");
    ArchivPerson = in.Text("archiv", "person", "");

    ClearArchives();
    for (const std::string& folder : in.List("archivlocations"))
        AddArchive(folder);

    ProjectFileList.Clear();
    for (const std::string& path : in.List("filelocations"))
        ProjectFileList.Add(path);
    LoadTablePatches(in);

    TerminalBuffer = in.Text("terminal", "terminalbuffer", DefaultTerminalBuffer());

    LoadViewsAndPools(in);
    return true;
}

bool COptionen::Save(bool force)
{
    if (!force && NoSave)
        return true;

    SettingsWriter out(*SettingsStore);
    out.Text("features", "progname", ProgName);
    out.Text("features", "version", IntToStr(ProgVersion));

    out.Integer("defaults", "firstrun", FirstRun);
    out.Integer("defaults", "language", Language);
    out.Text("defaults", "projectpath", ProjectPath);
    out.Text("defaults", "exportpath", ExportPath);
    out.Text("defaults", "extern_otherlanguagepath", LanguageFilePath);
    out.Text("defaults", "progpath", ProgPath);
    out.Integer("defaults", "portindex", PortIndex);
    out.Integer("defaults", "baudindex", BaudIndex);
    out.Integer("defaults", "handshakeindex", HandshakeIndex);
    out.Integer("defaults", "protocolindex", ProtocolIndex);
    out.Boolean("defaults", "commonitor", ComMonitor);
    out.Integer("defaults", "delay_ifnoreceive", DelayIfNoReceive);
    out.Text("defaults", "lastaktivfeatures", IntToStr(LastActiveFeatures));

    out.Erase("materialdata");
    for (const auto& [key, text] : MaterialRecords.UserRecordEntries())
        out.Text("materialdata", key, text);

    out.List("calibfilelocations", "calibfile", LinesOf(CalibrationPool));

    out.Text("defaults", "default_user_name", DefaultUserName);
    out.Text("defaults", "default_company_name", DefaultCompanyName);

    out.Integer("monitor", "sensorID_first", SensorIdFirst);
    out.Integer("monitor", "sensorID_last", SensorIdLast);
    out.Integer("monitor", "monitortriggervalue", MonitorTriggerValue);
    out.Integer("monitor", "monitortrigger", MonitorTrigger);
    out.Integer("monitor", "subsensorID_first", SubSensorIdFirst);
    out.Integer("monitor", "subsensorID_last", SubSensorIdLast);
    out.Integer("monitor", "transmitiv", Transmitiv);
    out.Integer("monitor", "methode", Methode);
    out.Integer("monitor", "dim_x", DimX);
    out.Integer("monitor", "dim_y", DimY);
    out.Integer("monitor", "raster_x", RasterX);
    out.Integer("monitor", "raster_y", RasterY);
    out.Integer("monitor", "overlap", Overlap);
    out.Text("monitor", "factor", Factor);
    out.Text("monitor", "divisor", Divisor);
    out.Text("monitor", "offset", Offset);
    out.Integer("monitor", "visualisation", Visualisation);

    SaveAnalysis(out);

    out.Integer("archiv", "enablearchiv", EnableArchiv);
    out.Text("archiv", "location", ArchivLocation);
    out.Text("archiv", "firma", ArchivFirma);
    out.Text("archiv", "material", ArchivMaterial);
    out.Text("archiv", "person", ArchivPerson);

    std::vector<std::string> archiveFolders;
    for (int i = 0; i < ArchiveList.Count(); ++i) {
        const auto* archive = static_cast<const CQelArchiv*>(ArchiveList.Objects(i));
        archiveFolders.push_back(archive ? archive->FolderPath : ArchiveList[i]);
    }
    out.List("archivlocations", "archiv", archiveFolders);
    out.List("filelocations", "file", LinesOf(ProjectFileList));

    out.Text("terminal", "terminalbuffer", TerminalBuffer);

    SaveViewsAndPools(out);

    std::string error;
    if (!out.Finish(error)) {
        LastSaveError = error;
        ShowMessage(error);
        return false;
    }
    LastSaveError.clear();
    return true;
}
