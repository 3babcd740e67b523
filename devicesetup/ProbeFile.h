#pragma once
// The probe file: a project file holding one probe set per field, written
// in format 322, named "<device type>_<serial>_prb.qel" in the project
// folder unless the user names it (the name must end in "_prb.qel").
#include <cstdint>
#include <memory>
#include <string>

class CMessfeld;
class CQelDatei;

constexpr const char* ProbeFileSuffix = "_prb.qel";
constexpr int ProbeFileVersion = 322;

std::string DefaultProbeFileName(const std::string& deviceType, uint32_t serialNumber);
// A name the user may give: ending in "_prb.qel", with something before
// it, and no folder part (the file stays in the project folder).
bool IsProbeFileName(const std::string& name);
// The folder joined with the name.
std::string ProbeFilePath(const std::string& folder, const std::string& name);

// The probe file at path (a new, empty one when there is none), with its
// probe sets brought into shape; nothing and an error code (the project
// file's codes) when it cannot be read. reason gets the detail. notWhole
// (when given) gets the names of the probe sets that hold fewer probes than
// their reference ruler lists (a file cut short or damaged), comma
// separated; empty when every probe set was read whole.
std::unique_ptr<CQelDatei> OpenProbeFile(const std::string& path, int& errorCode, std::string* reason = nullptr,
                                         std::string* notWhole = nullptr);
// The message of a probe file that could not be read, or made where there was
// none (creating): the file and the reason OpenProbeFile gave (the error
// code's text where it gave none), in the interface's language.
std::string ProbeFileFailureText(const std::string& path, bool creating, int errorCode, const std::string& reason);
// Brings a probe set read from a file into the shape the page relies on:
// every probe's matrix one column per sweep and one row per frequency
// (missing values MF_NO_VALUE), one reference entry per probe (MF_UNDEF_INT
// for a missing one), and no current probe beyond the probes.
void ShapeProbeSet(CMessfeld& set);

// name, or name followed by "(k)" with the smallest k from 1 on that names
// no probe set of the file.
std::string UniqueProbeSetName(CQelDatei& file, const std::string& name);
// Adds a probe set that is in no file to the file under a unique name and
// saves the file (the file then owns the set); a set already in the file
// is only saved with it. False when the file could not be written (a set
// that was added stays the caller's).
bool SaveProbeSetIntoFile(CQelDatei& file, CMessfeld* set);
// Removes the probe set of that name from the file and saves the file;
// false when it could not be written.
bool DeleteProbeSetFromFile(CQelDatei& file, const std::string& name);
// Both writes store a probe of reference 0 that is not used (in memory
// ReferenceZeroUnused) as 0, the only form of that reference a probe file
// has: after reading it back the probe is in use again.

// Whether dropping the probe data now loses probe work: a probe set that is
// in no file, or a probe set of the file changed since the file was last
// written (probes added, deleted, measured, labelled, given a reference or
// marked used or not used, or the set renamed).
bool ProbeWorkUnsaved(const CQelDatei* file, const CMessfeld* setInNoFile);
