/*
 * Loads and saves the single values of the settings object by walking one static table.
 * ReadSettingsKeys and WriteSettingsKeys pick the rows of one group and hand them to ReadKey or
 * WriteKey, which switch on the row's form to decide which member pointer to use and how the value
 * is converted. Rows are read in table order straight into the settings object, so a computed
 * default sees whatever earlier rows and earlier load steps have already filled in. The caller
 * therefore has to read the groups in an order that respects those dependencies.
 */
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

// One row of the table. Kind decides which pointer is used: Text needs Text or TextAt, Boolean
// needs Flag, RealText needs Real, and the integer forms need Number. The pointers are followed
// without a null check, so a new row must set the one that belongs to its form.
struct SettingKey {
    Group Run;
    const char* Section;
    const char* Key;
    Form Kind;
    std::string COptionen::*Text = nullptr;
    // C++ has no pointer to a reference member, so such a member is reached through a function;
    // when set, it takes precedence over Text.
    std::string& (*TextAt)(COptionen&) = nullptr; // for a member that is a reference
    int COptionen::*Number = nullptr;
    // Consulted only when writing an Integer row. Reading still goes through Number, so a row that
    // has NumberOf alone must be marked Reading::Never.
    int (*NumberOf)(const COptionen&) = nullptr; // for a value that is no plain member
    bool COptionen::*Flag = nullptr;
    double COptionen::*Real = nullptr;
    int NumberDefault = 0;
    // A default that follows other settings (read before it).
    std::string (*TextDefaultOf)(const COptionen&) = nullptr;
    // Honoured for Integer rows only, where it replaces NumberDefault; WholeText and BoundText
    // rows always use NumberDefault.
    int (*NumberDefaultOf)(const COptionen&) = nullptr;
    Reading Read = Reading::Always;
};

// A key on a member; Integer, WholeText and BoundText keys give their
// default, the others default to the empty text, 0 or false.
constexpr SettingKey Key(Group run, const char* section, const char* key, std::string COptionen::*member)
{
    SettingKey k{run, section, key, Form::Text};
    k.Text = member;
    return k;
}

// The form is a parameter here because three forms share an int member; the text and bool
// overloads can fix theirs.
constexpr SettingKey Key(Group run, const char* section, const char* key, Form kind, int COptionen::*member,
                         int fallback)
{
    SettingKey k{run, section, key, kind};
    k.Number = member;
    k.NumberDefault = fallback;
    return k;
}

constexpr SettingKey Key(Group run, const char* section, const char* key, bool COptionen::*member)
{
    SettingKey k{run, section, key, Form::Boolean};
    k.Flag = member;
    return k;
}

// Takes the row by value and returns the changed copy, so that it can be wrapped around Key inside
// the table's initialiser. The overload is chosen by the return type of the default function.
constexpr SettingKey Computed(SettingKey k, std::string (*fallback)(const COptionen&))
{
    k.TextDefaultOf = fallback;
    return k;
}

constexpr SettingKey Computed(SettingKey k, int (*fallback)(const COptionen&))
{
    // From here on the row's NumberDefault is ignored; the 0 given for fixedfiltercount is only a
    // placeholder.
    k.NumberDefaultOf = fallback;
    return k;
}

constexpr SettingKey Reads(SettingKey k, Reading read)
{
    k.Read = read;
    return k;
}

// The parameter is unused but needed to match the type of TextDefaultOf.
std::string ProgramFolderDefault(const COptionen&)
{
    return ProgramFolder();
}

// Relies on ProjectPath being loaded, so the Defaults group must be read before the Reports group.
std::string ReportFolderDefault(const COptionen& settings)
{
    return AddTrailingBackslash(settings.ProjectPath);
}

// Counts the filters already in the settings, so the filter list must be loaded before the
// Algorithms group is read. With 3 filters the default is 3, with 20 it is 16.
int FixedFilterCountDefault(const COptionen& settings)
{
    return std::min(settings.SpatialFilters.Count(), 16);
}

// A whole number stored as text: truncated toward zero, the nearest 32-bit
// bound beyond them, and the default for a text that is no number.
int WholeFromText(const std::string& text, int fallback, bool infiniteIsBound)
{
    double value = 0;
    // NaN has to be caught here: it would fail both bound comparisons below and reach the cast,
    // which is undefined for it.
    if (text.empty() || !TryStrToFloatAnySep(text, value) || std::isnan(value))
        return fallback;
    // An infinite value passes this test only for BoundText; the comparisons below then turn it
    // into the largest or smallest int.
    if (!infiniteIsBound && std::isinf(value))
        return fallback;
    // The bounds are tested before the cast because converting a double outside the int range is
    // undefined. The text 3000000000 gives 2147483647.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // The cast drops the fraction: 18.9 gives 18 and -2.7 gives -2.
    return static_cast<int>(value);
}

std::string& LanguageFilePathOf(COptionen& settings)
{
    return settings.LanguageFilePath;
}

// Serves both directions: ReadKey assigns through the returned reference, WriteKey only reads from
// it.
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
    Reads(Key(Group::Identity, "features", "progname", &COptionen::ProgName), Reading::Never),
    Reads(Key(Group::Identity, "features", "version", Form::WholeText, &COptionen::ProgVersion, 325), Reading::Never),

    Reads(Key(Group::Defaults, "defaults", "firstrun", Form::Integer, &COptionen::FirstRun, 1), Reading::Never),
    [] {
        // Read by the constructor before the text table is set up.
        SettingKey k{Group::Defaults, "defaults", "language", Form::Integer};
        k.NumberOf = LanguageOf;
        // Needed as well because this row has no Number pointer for ReadKey to assign through.
        k.Read = Reading::Never;
        return k;
    }(),
    Key(Group::Defaults, "defaults", "projectpath", &COptionen::ProjectPath),
    Key(Group::Defaults, "defaults", "exportpath", &COptionen::ExportPath),
    [] {
        SettingKey k{Group::Defaults, "defaults", "extern_otherlanguagepath", Form::Text};
        k.TextAt = LanguageFilePathOf;
        return k;
    }(),
    Reads(Computed(Key(Group::Defaults, "defaults", "progpath", &COptionen::ProgPath), ProgramFolderDefault),
          Reading::OnFirstRun),
    Key(Group::Defaults, "defaults", "portindex", Form::Integer, &COptionen::PortIndex, 0),
    Key(Group::Defaults, "defaults", "baudindex", Form::Integer, &COptionen::BaudIndex, 0),
    Key(Group::Defaults, "defaults", "handshakeindex", Form::Integer, &COptionen::HandshakeIndex, 0),
    Key(Group::Defaults, "defaults", "protocolindex", Form::Integer, &COptionen::ProtocolIndex, 0),
    Key(Group::Defaults, "defaults", "commonitor", &COptionen::ComMonitor),
    Key(Group::Defaults, "defaults", "delay_ifnoreceive", Form::Integer, &COptionen::DelayIfNoReceive, 20),
    Key(Group::Defaults, "defaults", "lastaktivfeatures", Form::WholeText, &COptionen::LastActiveFeatures, 18),

    Key(Group::Names, "defaults", "default_user_name", &COptionen::DefaultUserName),
    Key(Group::Names, "defaults", "default_company_name", &COptionen::DefaultCompanyName),

    Key(Group::Monitor, "monitor", "sensorID_first", Form::Integer, &COptionen::SensorIdFirst, 1),
    Key(Group::Monitor, "monitor", "sensorID_last", Form::Integer, &COptionen::SensorIdLast, 1),
    Key(Group::Monitor, "monitor", "monitortriggervalue", Form::Integer, &COptionen::MonitorTriggerValue, -1),
    Key(Group::Monitor, "monitor", "monitortrigger", Form::Integer, &COptionen::MonitorTrigger, 0),
    Key(Group::Monitor, "monitor", "subsensorID_first", Form::Integer, &COptionen::SubSensorIdFirst, 16),
    Key(Group::Monitor, "monitor", "subsensorID_last", Form::Integer, &COptionen::SubSensorIdLast, 17),
    Key(Group::Monitor, "monitor", "transmitiv", Form::Integer, &COptionen::Transmitiv, 0),
    Key(Group::Monitor, "monitor", "methode", Form::Integer, &COptionen::Methode, 32),
    Key(Group::Monitor, "monitor", "dim_x", Form::Integer, &COptionen::DimX, 10),
    Key(Group::Monitor, "monitor", "dim_y", Form::Integer, &COptionen::DimY, 2),
    Key(Group::Monitor, "monitor", "raster_x", Form::Integer, &COptionen::RasterX, 100),
    Key(Group::Monitor, "monitor", "raster_y", Form::Integer, &COptionen::RasterY, 100),
    Key(Group::Monitor, "monitor", "overlap", Form::Integer, &COptionen::Overlap, 0),
    Key(Group::Monitor, "monitor", "factor", &COptionen::Factor),
    Key(Group::Monitor, "monitor", "divisor", &COptionen::Divisor),
    Key(Group::Monitor, "monitor", "offset", &COptionen::Offset),
    Key(Group::Monitor, "monitor", "visualisation", Form::Integer, &COptionen::Visualisation, 0),

    Computed(Key(Group::Algorithms, "algorithms", "fixedfiltercount", Form::Integer, &COptionen::FixedFilterCount, 0),
             FixedFilterCountDefault),

    Key(Group::Archiv, "archiv", "enablearchiv", Form::Integer, &COptionen::EnableArchiv, 1),
    Key(Group::Archiv, "archiv", "location", &COptionen::ArchivLocation),
    Key(Group::Archiv, "archiv", "firma", &COptionen::ArchivFirma),
    Key(Group::Archiv, "archiv", "material", &COptionen::ArchivMaterial),
    Key(Group::Archiv, "archiv", "person", &COptionen::ArchivPerson),

    Computed(Key(Group::Terminal, "terminal", "terminalbuffer", &COptionen::TerminalBuffer), DefaultTerminalBuffer),

    Key(Group::Diagram, "diagram", "maxpoints", Form::Integer, &COptionen::MaxPoints, 300),
    Key(Group::Diagram, "diagram", "allrange_down", Form::BoundText, &COptionen::AllRangeDown, COptionen::UnsetBound),
    Key(Group::Diagram, "diagram", "allrange_up", Form::BoundText, &COptionen::AllRangeUp, COptionen::UnsetBound),
    Key(Group::Diagram, "diagram", "range_down", Form::BoundText, &COptionen::RangeDown, COptionen::UnsetBound),
    Key(Group::Diagram, "diagram", "range_up", Form::BoundText, &COptionen::RangeUp, COptionen::UnsetBound),
    [] {
        SettingKey k{Group::Diagram, "diagram", "fixed_time_range", Form::RealText};
        k.Real = &COptionen::FixedTimeRange; // a text that is no number gives 0.0
        return k;
    }(),

    Key(Group::Plot2D, "plot2D", "activfarbprofilindex", Form::Integer, &COptionen::ActiveColorProfileIndex, 0),
    Key(Group::Plot2D, "plot2D", "startpoint", Form::Integer, &COptionen::StartPoint, 0),
    Key(Group::Plot2D, "plot2D", "valueview", Form::Integer, &COptionen::ValueView, 1),
    Key(Group::Plot2D, "plot2D", "dimfactor100mym", Form::Integer, &COptionen::LengthUnit, 100),
    Key(Group::Plot2D, "plot2D", "rasterview", Form::Integer, &COptionen::RasterView, 1),
    Key(Group::Plot2D, "plot2D", "colorprofileview", Form::Integer, &COptionen::ColorProfileView, 1),
    Key(Group::Plot2D, "plot2D", "linealview", Form::Integer, &COptionen::LinealView, 1),

    Key(Group::Plot3D, "plot3D", "startposition_3D", Form::Integer, &COptionen::StartPosition3D, 0),

    Computed(Key(Group::Reports, "reports", "reportfolder", &COptionen::ReportFolder), ReportFolderDefault),

    Key(Group::DeviceSetup, "devicesetup", "lastconnecteddevice", &COptionen::LastConnectedDevice),
    // connecteddevicelist comes between, from the device setup's own step.
    Key(Group::DeviceSetupCounts, "devicesetup", "showonlychangable", Form::Integer, &COptionen::ShowOnlyChangeable, 1),
    Key(Group::DeviceSetupCounts, "devicesetup", "sweepsperprobe", Form::Integer, &COptionen::SweepsPerProbe, 5),
};

// Fills one member from its row. The member is assigned in every case, with the default when the
// key is missing, so a load leaves no earlier value standing in a row it visits.
void ReadKey(COptionen& settings, const SettingsReader& in, const SettingKey& k)
{
    switch (k.Kind) {
    case Form::Text:
        // A computed default is worked out before the lookup, even when the key turns out to be
        // present.
        TextOf(settings, k) = in.Text(k.Section, k.Key, k.TextDefaultOf ? k.TextDefaultOf(settings) : "");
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
        // A missing key arrives as the empty text, which WholeFromText answers with NumberDefault;
        // missing and unreadable values thus end alike. For lastaktivfeatures both give 18.
        settings.*k.Number = WholeFromText(in.Text(k.Section, k.Key, ""), k.NumberDefault, k.Kind == Form::BoundText);
        break;
    case Form::RealText: {
        double value = 0.0;
        // A text can parse and still yield infinity or NaN, so the result is tested too and put
        // back to 0.0.
        if (!TryStrToFloatAnySep(in.Text(k.Section, k.Key, ""), value) || !std::isfinite(value))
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
        // TextOf wants a non-const object because ReadKey assigns through it. Here the reference
        // is only passed on as a const text, so the settings stay unchanged.
        out.Text(k.Section, k.Key, TextOf(const_cast<COptionen&>(settings), k));
        break;
    case Form::Integer:
        // NumberOf must be tested first, since a row that has it may leave Number null, as the
        // language row does.
        out.Integer(k.Section, k.Key, k.NumberOf ? k.NumberOf(settings) : settings.*k.Number);
        break;
    case Form::Boolean:
        out.Boolean(k.Section, k.Key, settings.*k.Flag);
        break;
    case Form::WholeText:
    case Form::BoundText:
        // Written as text to match ReadKey, which fetches these two forms with Text and converts
        // them itself.
        out.Text(k.Section, k.Key, IntToStr(settings.*k.Number));
        break;
    case Form::RealText:
        // The decimal separator may follow the locale; ReadKey parses with either separator, so
        // the value survives a change of locale.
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
    // Without an application data folder the project folder is used, so ProjectPath must be set
    // before the Terminal group is read.
    std::string folder = settings.ProjectPath;
    // The empty test must come first, as back() on an empty string is undefined. A path /work/a
    // gains a slash, /work/a/ stays as it is.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + kTerminalFileName;
}

void ReadSettingsKeys(COptionen& settings, const SettingsReader& in, SettingsKeyGroup group)
{
    for (const SettingKey& k : kKeys) {
        // FirstRun is taken from the settings object, not from the store, because its own row is
        // never read here; the caller must have set it before reading the Defaults group.
        if (k.Run != group || k.Read == Reading::Never || (k.Read == Reading::OnFirstRun && settings.FirstRun == 0))
            continue;
        ReadKey(settings, in, k);
    }
}

// Pays no heed to a row's Read mode, so the keys that are skipped on loading are still written.
void WriteSettingsKeys(const COptionen& settings, SettingsWriter& out, SettingsKeyGroup group)
{
    for (const SettingKey& k : kKeys)
        if (k.Run == group)
            WriteKey(settings, out, k);
}
