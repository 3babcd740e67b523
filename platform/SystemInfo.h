#pragma once
// What the program asks of the operating system itself: the version it
// reports, the text of an error number and the system beep. Tests can fix
// the version and watch the beep.
#include <functional>
#include <string>

// The Windows version the program's choice rules test. This system reports
// 6.1, so the per-user registry store is used once its key exists. False when
// the query fails (only when a test says so).
bool GetWindowsVersion(int& major, int& minor);
// Makes GetWindowsVersion answer major.minor, or fail when queryWorks is
// false, until ResetReportedWindowsVersion.
void SetReportedWindowsVersion(int major, int minor, bool queryWorks = true);
void ResetReportedWindowsVersion();

// The system's message for an error number (errno) in the interface's
// language (platform/SystemReason.h), in 1252, ending with CR LF like the
// system texts the program shows; empty for a number the system has no
// message for.
std::string SystemErrorText(unsigned code);

// Error number of the last failed file or folder call of this layer (thread
// local), for SystemErrorText.
int GetLastOSError();
void SetLastOSError(int code);
// SystemErrorText of GetLastOSError(); empty while no failure is left there
// (a caller clears it with SetLastOSError(0) before the calls it reports on).
std::string LastOSErrorText();
// The same reason on a line of its own, to stand behind a message; empty
// when no failure is recorded.
std::string LastOSErrorLine();

// The system's default beep. Every call is counted; a hook set by a test (or
// by the window layer) replaces the sound.
void Beep();
void SetBeepHook(std::function<void()> hook);
int BeepCount();
