#pragma once
// What the system's print server (CUPS) says about a printer's queue: whether
// it takes jobs, holds them, refuses them or is gone, whether the server
// answers at all, and what became of the job just handed to it. Qt's
// printing tells none of this: a refused job looks like a sent one.
#include <string>

enum class PrintQueueState {
    Takes,        // the queue takes jobs and prints them
    Stopped,      // it takes jobs but holds them until it is resumed
    Refuses,      // it takes no jobs, or refused the job just handed to it
    Gone,         // the print server has no queue of that name (any more)
    ServerSilent, // the print server could not be reached
    NotSent,      // the job did not reach the queue, for no reason the server gave
};

struct PrintQueueAnswer {
    PrintQueueState State = PrintQueueState::Takes;
    // Stopped, Refuses: the queue's own words, the message its administrator
    // gave when stopping it or setting it to refuse, else what the print
    // server answered to the job. ServerSilent: the server's address.
    std::string Reason;
    // Whether a job handed to the queue is kept there (printed or held).
    bool TakesJobs() const { return State == PrintQueueState::Takes || State == PrintQueueState::Stopped; }
};

// The queue of that name ("queue" or "queue/instance") now. Asked right
// before a job is handed over, so that JobAnswer afterwards speaks of that
// job alone.
PrintQueueAnswer AskPrintQueue(const std::string& name);

// What became of the last job that this thread handed to the print server
// (through Qt's printing) for the queue of that name: Takes when the server
// took it, else why not (a quota reached, a user not allowed, a queue that
// stopped taking jobs or went meanwhile, a server that does not answer).
PrintQueueAnswer JobAnswer(const std::string& name);
