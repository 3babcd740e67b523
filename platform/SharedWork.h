#pragma once
// Work of many like pieces shared by several threads at once (formatting the
// numbers of a big field, say), each piece taken once.
#include <cstddef>
#include <functional>

// The threads such work is shared by at most (1: the calling thread alone).
std::size_t WorkThreads();

// Runs work(k) for every k below pieces on the calling thread and on up to
// threads - 1 helper threads (fewer where the system gives no more), each
// thread taking the next piece not yet taken, and returns when all have
// ended. work may run on any of them: it touches only its piece and what it
// reads. The first failure (an exception) leaves the pieces not yet taken,
// and is thrown on once every thread has ended.
void ShareWork(std::size_t pieces, std::size_t threads, const std::function<void(std::size_t piece)>& work);
