#pragma once
// What a run that saves its result into record after record says when a
// save is refused and the run stops there: the file that could not be
// written, the records that hold the result, the records it left as they
// were and the records whose result layers share one colour scale.
#include <string>
#include <vector>

struct SavingStop {
    // The file whose save stopped the run; empty while the run goes on.
    std::string File;
    std::vector<int> Saved;
    std::vector<int> Unchanged;
    // Asked for by an autoscaled run over an archive; empty otherwise.
    bool CommonScaleAsked = false;
    std::vector<int> CommonScale;
};

// The records in ascending order, each run of neighbours as "first - last":
// "0 - 2, 5, 7 - 9".
std::string RecordList(std::vector<int> records);

// The message in the interface's language; lines without records are left
// out.
std::string SavingStopText(const SavingStop& stop);
// Shows the message as a warning.
void TellSavingStop(const SavingStop& stop);
