#pragma once
// What the system's print queue (CUPS) says about a printer: whether it
// takes jobs, why not, and whether the job just handed to it was refused.
// Qt's printing tells none of this: a refused job looks like a sent one.
#include <string>

struct PrintQueueAnswer {
    bool Refused = false;
    // The queue's own words: the message its administrator gave when it was
    // set to refuse, else what the print server answered.
    std::string Reason;
};

// Whether the queue of that name takes jobs now. A name the print server
// does not know counts as taking them. Asked right before a job is handed
// over, so that LastJobRefused afterwards speaks of that job alone.
PrintQueueAnswer AskPrintQueue(const std::string& name);

// Whether the print server refused the last job that this thread handed to
// it (through Qt's printing), with the server's reason (a quota reached, a
// user not allowed, a queue that stopped taking jobs meanwhile).
PrintQueueAnswer LastJobRefused();
