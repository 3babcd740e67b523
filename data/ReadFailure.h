#pragma once
// Why a file could not be read or made, as the user is told it: in the
// interface's language, from the system's error number. And what a long
// step does with a file, as the status line shows it (StepProgress).
#include <string>

// "The file cannot be read: " and why, for an error number (errno) of a
// failed read; creating: the same for a file that could not be made. The
// path is not part of it: the message that shows it names the file.
std::string FileFailureText(int error, bool creating = false);

// Why a file could not be read or written, the sentence alone (what
// FileFailureText puts after its lead), for an error number (errno).
std::string FileFailureReason(int error);
// Why the work a handler caught an exception of could not be done, in the
// words of FileFailureReason: called inside a catch block, it names want of
// memory and a reason the program gave itself (EUserReason); any other
// exception's text is the library's own and stays unshown ("not known").
std::string CaughtFailureReason();
// The file's name and "reading data", or "saving data".
std::string ReadingStepText(const std::string& path);
std::string SavingStepText(const std::string& path);
