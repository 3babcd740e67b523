#pragma once
// The single keys of the settings store, each named once: its section, its
// key, the member of the settings object it fills, its value form and its
// default. Load and Save visit the keys group by group at their places
// between the list sections, so that both follow one table and the order of
// writing stays that of the store.
#include <string>

class COptionen;
class SettingsReader;
class SettingsWriter;

// Runs of single keys, in the order Save writes them.
enum class SettingsKeyGroup {
    Identity,   // features: written only, the program's constants
    Defaults,   // defaults, before the material and calibration lists
    Names,      // defaults, the proposed person and company names
    Monitor,
    Algorithms,
    Archiv,
    Terminal,
    Diagram,    // behind the channel list of the diagram section
    Plot2D,
    Plot3D,
    Reports,
    DeviceSetup,       // behind it the list of connected devices
    DeviceSetupCounts, // behind them the catalogue patch lines
};

// Reads the group's keys by the single-key rule (source, store, default).
// Keys that only Save writes (the identity, firstrun and language) are
// skipped, progpath is read only while FirstRun is not 0.
void ReadSettingsKeys(COptionen& settings, const SettingsReader& in, SettingsKeyGroup group);
// Writes the group's keys in table order.
void WriteSettingsKeys(const COptionen& settings, SettingsWriter& out, SettingsKeyGroup group);

// The default of terminalbuffer: the buffer file in the user's application
// folder, else in the project folder.
std::string DefaultTerminalBuffer(const COptionen& settings);
