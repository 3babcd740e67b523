#pragma once
// Runs the tests a binary was asked for in several processes of itself at
// the same time, each a shard of them (GoogleTest's GTEST_TOTAL_SHARDS and
// GTEST_SHARD_INDEX): for suites whose tests spend their time waiting on a
// device line (a process has one line open at a time), so that their
// sessions run side by side. KELMO_TEST_PROCESSES gives the number of
// processes; the test main asks before it starts anything else.
#include <vector>

// The number of processes asked for, or 0 when this process is to run its
// tests itself (none asked for, or it is one of the shards already).
int TestProcessesAsked();

// Runs arguments (this binary's own, as main got them) in count processes,
// prints each one's output in turn, and returns 0 when every one passed,
// 1 otherwise.
int RunTestProcesses(int count, const std::vector<char*>& arguments);
