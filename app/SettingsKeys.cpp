#include "app/SettingsKeys.h"

#include "app/Optionen.h"
#include "app/SettingsIO.h"

#include "modules/FolderHelpers.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Group = SettingsKeyGroup;

// How a value is stored and converted.
enum class Form {
    Text,       // string
    Integer,    // the store's integer
    Boolean,    // the store's boolean
    WholeText,  // an integer written as decimal text, read as a real truncated toward zero
    BoundText,  // the same, but an infinite value gives the nearest bound, not the default
    RealText,   // a real written in the locale's general form
};

// What Load does with a key.
enum class Reading {
    Always,
    OnFirstRun, // only while FirstRun is not 0
    Never,      // written only
};

struct SettingKey {
    Group Run;
    const char* Section;
    const char* Key;
    Form Kind;
    std::string COptionen::*Text = nullptr;
    std::string& (*TextAt)(COptionen&) = nullptr; // for a member that is a reference
    int COptionen::*Number = nullptr;
    int (*NumberOf)(const COptionen&) = nullptr; // for a value that is no plain member
    bool COptionen::*Flag = nullptr;
    double COptionen::*Real = nullptr;
    const char* TextDefault = "";
    int NumberDefault = 0;
    // A default that follows other settings (read before it).
    std::string (*TextDefaultOf)(const COptionen&) = nullptr;
    int (*NumberDefaultOf)(const COptionen&) = nullptr;
    Reading Read = Reading::Always;
};

constexpr SettingKey Text(Group run, const char* section, const char* key, std::string COptionen::*member,
                          const char* fallback = "")
{
    SettingKey k{run, section, key, Form::Text};
    k.Text = member;
    k.TextDefault = fallback;
    return k;
}

constexpr SettingKey Integer(Group run, const char* section, const char* key, int COptionen::*member, int fallback)
{
    SettingKey k{run, section, key, Form::Integer};
    k.Number = member;
    k.NumberDefault = fallback;
    return k;
}

constexpr SettingKey Boolean(Group run, const char* section, const char* key, bool COptionen::*member)
{
    SettingKey k{run, section, key, Form::Boolean};
    k.Flag = member;
    return k;
}

constexpr SettingKey WholeText(Group run, const char* section, const char* key, int COptionen::*member, int fallback)
{
    SettingKey k{run, section, key, Form::WholeText};
    k.Number = member;
    k.NumberDefault = fallback;
    return k;
}

constexpr SettingKey BoundText(Group run, const char* section, const char* key, int COptionen::*member)
{
    SettingKey k{run, section, key, Form::BoundText};
    k.Number = member;
    k.NumberDefault = COptionen::UnsetBound;
    return k;
}

constexpr SettingKey Computed(SettingKey k, std::string (*fallback)(const COptionen&))
{
    k.TextDefaultOf = fallback;
    return k;
}

constexpr SettingKey Computed(SettingKey k, int (*fallback)(const COptionen&))
{
    k.NumberDefaultOf = fallback;
    return k;
}

constexpr SettingKey Reads(SettingKey k, Reading read)
{
    k.Read = read;
    return k;
}

std::string ProgramFolderDefault(const COptionen&)
{
    return ProgramFolder();
}

std::string ReportFolderDefault(const COptionen& settings)
{
    return AddTrailingBackslash(settings.ProjectPath);
}

int FixedFilterCountDefault(const COptionen& settings)
{
    return std::min(settings.SpatialFilters.Count(), 16);
}

// A whole number stored as text: truncated toward zero, the nearest 32-bit
// bound beyond them, and the default for a text that is no number.
int WholeFromText(const std::string& text, int fallback, bool infiniteIsBound)
{
    double value = 0;
    if (text.empty() || !TryStrToFloatAnySep(text, value) || std::isnan(value))
        return fallback;
    if (!infiniteIsBound && std::isinf(value))
        return fallback;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::string& LanguageFilePathOf(COptionen& settings)
{
    return settings.LanguageFilePath;
}

std::string& TextOf(COptionen& settings, const SettingKey& k)
{
    return k.TextAt ? k.TextAt(settings) : settings.*k.Text;
}

int LanguageOf(const COptionen& settings)
{
    return settings.Language;
}

// Every single key, in the order of writing.
const SettingKey kKeys[] = {
    Reads(Text(Group::Identity, "features", "progname", &COptionen::ProgName), Reading::Never),
    Reads(WholeText(Group::Identity, "features", "version", &COptionen::ProgVersion, 325), Reading::Never),

    Reads(Integer(Group::Defaults, "defaults", "firstrun", &COptionen::FirstRun, 1), Reading::Never),
    [] {
        // Read by the constructor before the text table is set up.
        SettingKey k{Group::Defaults, "defaults", "language", Form::Integer};
        k.NumberOf = LanguageOf;
        k.Read = Reading::Never;
        return k;
    }(),
    Text(Group::Defaults, "defaults", "projectpath", &COptionen::ProjectPath),
    Text(Group::Defaults, "defaults", "exportpath", &COptionen::ExportPath),
    [] {
        SettingKey k{Group::Defaults, "defaults", "extern_otherlanguagepath", Form::Text};
        k.TextAt = LanguageFilePathOf;
        return k;
    }(),
    Reads(Computed(Text(Group::Defaults, "defaults", "progpath", &COptionen::ProgPath), ProgramFolderDefault),
          Reading::OnFirstRun),
    Integer(Group::Defaults, "defaults", "portindex", &COptionen::PortIndex, 0),
    Integer(Group::Defaults, "defaults", "baudindex", &COptionen::BaudIndex, 0),
    Integer(Group::Defaults, "defaults", "handshakeindex", &COptionen::HandshakeIndex, 0),
    Integer(Group::Defaults, "defaults", "protocolindex", &COptionen::ProtocolIndex, 0),
    Boolean(Group::Defaults, "defaults", "commonitor", &COptionen::ComMonitor),
    Integer(Group::Defaults, "defaults", "delay_ifnoreceive", &COptionen::DelayIfNoReceive, 20),
    WholeText(Group::Defaults, "defaults", "lastaktivfeatures", &COptionen::LastActiveFeatures, 18),

    Text(Group::Names, "defaults", "default_user_name", &COptionen::DefaultUserName),
    Text(Group::Names, "defaults", "default_company_name", &COptionen::DefaultCompanyName),

    Integer(Group::Monitor, "monitor", "sensorID_first", &COptionen::SensorIdFirst, 1),
    Integer(Group::Monitor, "monitor", "sensorID_last", &COptionen::SensorIdLast, 1),
    Integer(Group::Monitor, "monitor", "monitortriggervalue", &COptionen::MonitorTriggerValue, -1),
    Integer(Group::Monitor, "monitor", "monitortrigger", &COptionen::MonitorTrigger, 0),
    Integer(Group::Monitor, "monitor", "subsensorID_first", &COptionen::SubSensorIdFirst, 16),
    Integer(Group::Monitor, "monitor", "subsensorID_last", &COptionen::SubSensorIdLast, 17),
    Integer(Group::Monitor, "monitor", "transmitiv", &COptionen::Transmitiv, 0),
    Integer(Group::Monitor, "monitor", "methode", &COptionen::Methode, 32),
    Integer(Group::Monitor, "monitor", "dim_x", &COptionen::DimX, 10),
    Integer(Group::Monitor, "monitor", "dim_y", &COptionen::DimY, 2),
    Integer(Group::Monitor, "monitor", "raster_x", &COptionen::RasterX, 100),
    Integer(Group::Monitor, "monitor", "raster_y", &COptionen::RasterY, 100),
    Integer(Group::Monitor, "monitor", "overlap", &COptionen::Overlap, 0),
    Text(Group::Monitor, "monitor", "factor", &COptionen::Factor),
    Text(Group::Monitor, "monitor", "divisor", &COptionen::Divisor),
    Text(Group::Monitor, "monitor", "offset", &COptionen::Offset),
    Integer(Group::Monitor, "monitor", "visualisation", &COptionen::Visualisation, 0),

    Computed(Integer(Group::Algorithms, "algorithms", "fixedfiltercount", &COptionen::FixedFilterCount, 0),
             FixedFilterCountDefault),

    Integer(Group::Archiv, "archiv", "enablearchiv", &COptionen::EnableArchiv, 1),
    Text(Group::Archiv, "archiv", "location", &COptionen::ArchivLocation),
    Text(Group::Archiv, "archiv", "firma", &COptionen::ArchivFirma),
    Text(Group::Archiv, "archiv", "material", &COptionen::ArchivMaterial),
    Text(Group::Archiv, "archiv", "person", &COptionen::ArchivPerson),

    Computed(Text(Group::Terminal, "terminal", "terminalbuffer", &COptionen::TerminalBuffer), DefaultTerminalBuffer),

    Integer(Group::Diagram, "diagram", "maxpoints", &COptionen::MaxPoints, 300),
    BoundText(Group::Diagram, "diagram", "allrange_down", &COptionen::AllRangeDown),
    BoundText(Group::Diagram, "diagram", "allrange_up", &COptionen::AllRangeUp),
    BoundText(Group::Diagram, "diagram", "range_down", &COptionen::RangeDown),
    BoundText(Group::Diagram, "diagram", "range_up", &COptionen::RangeUp),
    [] {
        SettingKey k{Group::Diagram, "diagram", "fixed_time_range", Form::RealText};
        k.Real = &COptionen::FixedTimeRange;
        k.TextDefault = "0.0";
        return k;
    }(),

    Integer(Group::Plot2D, "plot2D", "activfarbprofilindex", &COptionen::ActiveColorProfileIndex, 0),
    Integer(Group::Plot2D, "plot2D", "startpoint", &COptionen::StartPoint, 0),
    Integer(Group::Plot2D, "plot2D", "valueview", &COptionen::ValueView, 1),
    Integer(Group::Plot2D, "plot2D", "dimfactor100mym", &COptionen::LengthUnit, 100),
    Integer(Group::Plot2D, "plot2D", "rasterview", &COptionen::RasterView, 1),
    Integer(Group::Plot2D, "plot2D", "colorprofileview", &COptionen::ColorProfileView, 1),
    Integer(Group::Plot2D, "plot2D", "linealview", &COptionen::LinealView, 1),

    Integer(Group::Plot3D, "plot3D", "startposition_3D", &COptionen::StartPosition3D, 0),

    Computed(Text(Group::Reports, "reports", "reportfolder", &COptionen::ReportFolder), ReportFolderDefault),

    Text(Group::DeviceSetup, "devicesetup", "lastconnecteddevice", &COptionen::LastConnectedDevice),
    // connecteddevicelist comes between, from the device setup's own step.
    Integer(Group::DeviceSetupCounts, "devicesetup", "showonlychangable", &COptionen::ShowOnlyChangeable, 1),
    Integer(Group::DeviceSetupCounts, "devicesetup", "sweepsperprobe", &COptionen::SweepsPerProbe, 5),
};

void ReadKey(COptionen& settings, const SettingsReader& in, const SettingKey& k)
{
    switch (k.Kind) {
    case Form::Text:
        TextOf(settings, k) = in.Text(k.Section, k.Key, k.TextDefaultOf ? k.TextDefaultOf(settings) : k.TextDefault);
        break;
    case Form::Integer:
        settings.*k.Number =
            in.Integer(k.Section, k.Key, k.NumberDefaultOf ? k.NumberDefaultOf(settings) : k.NumberDefault);
        break;
    case Form::Boolean:
        settings.*k.Flag = in.Boolean(k.Section, k.Key, false);
        break;
    case Form::WholeText:
    case Form::BoundText:
        settings.*k.Number = WholeFromText(in.Text(k.Section, k.Key, ""), k.NumberDefault, k.Kind == Form::BoundText);
        break;
    case Form::RealText: {
        double value = 0.0;
        if (!TryStrToFloatAnySep(in.Text(k.Section, k.Key, k.TextDefault), value) || !std::isfinite(value))
            value = 0.0;
        settings.*k.Real = value;
        break;
    }
    }
}

void WriteKey(const COptionen& settings, SettingsWriter& out, const SettingKey& k)
{
    switch (k.Kind) {
    case Form::Text:
        out.Text(k.Section, k.Key, TextOf(const_cast<COptionen&>(settings), k));
        break;
    case Form::Integer:
        out.Integer(k.Section, k.Key, k.NumberOf ? k.NumberOf(settings) : settings.*k.Number);
        break;
    case Form::Boolean:
        out.Boolean(k.Section, k.Key, settings.*k.Flag);
        break;
    case Form::WholeText:
    case Form::BoundText:
        out.Text(k.Section, k.Key, IntToStr(settings.*k.Number));
        break;
    case Form::RealText:
        out.Text(k.Section, k.Key, FloatToStr(settings.*k.Real));
        break;
    }
}

} // namespace

std::string DefaultTerminalBuffer(const COptionen& settings)
{
    constexpr const char* kTerminalFileName = "LastReadedTerminal.qel";
    std::string appData;
    if (GetSpecialFolderPath(SpecialFolder::AppData, true, appData))
        return AddTrailingBackslash(appData) + "Quendra/KelmoTools/" + kTerminalFileName;
    std::string folder = settings.ProjectPath;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + kTerminalFileName;
}

void ReadSettingsKeys(COptionen& settings, const SettingsReader& in, SettingsKeyGroup group)
{
    for (const SettingKey& k : kKeys) {
        if (k.Run != group || k.Read == Reading::Never || (k.Read == Reading::OnFirstRun && settings.FirstRun == 0))
            continue;
        ReadKey(settings, in, k);
    }
}

void WriteSettingsKeys(const COptionen& settings, SettingsWriter& out, SettingsKeyGroup group)
{
    for (const SettingKey& k : kKeys)
        if (k.Run == group)
            WriteKey(settings, out, k);
}
