#pragma once
// The first step of every start of the program, before it reads or writes
// any setting: one running copy per user. The start holds its program file
// (so that Uninstall sees it run, whatever becomes of the lock), then takes
// the user's lock or hands its command line to the copy that holds it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SingleInstance;

// How long a later start tries to reach the running copy before it gives
// up: the running copy may just be starting, or ending.
inline constexpr uint32_t HandOverWaitMs = 10000;

// The command line's arguments and the working folder come as the system
// gave them, in the file-name form (FileNameToAnsi). Returns the exit code
// when this start ends here: 0 once the running copy took its command line
// (said when a setting that counts only at a start, such as the port map
// KELMO_COM_MAP, does not reach that copy), 1 when the copy did not answer
// within waitMs or is of a version that cannot take it (said too, with
// what the user can do). Otherwise std::nullopt: the
// start goes on, as the running copy (instance then holds the lock and
// listens) or, where no lock can be made, without one, after saying once
// what could not be made and why (instance then empty). Messages come in
// both languages, since no setting is read yet.
std::optional<int> ClaimOneCopy(const std::vector<std::string>& arguments, const std::string& workingFolder,
                                uint32_t waitMs, std::unique_ptr<SingleInstance>& instance);
