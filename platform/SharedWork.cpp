/*
 * Hands out piece numbers from one shared counter to identical loops on the caller and its
 * helpers, so the work completes even when no helper starts.
 */
#include "platform/SharedWork.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

std::size_t WorkThreads()
{
    // hardware_concurrency may return 0 for unknown, which becomes 1; 32 becomes 8.
    static const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    return threads;
}

void ShareWork(std::size_t pieces, std::size_t threads, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    auto take = [&] {
        try {
            for (std::size_t k; (k = next.fetch_add(1)) < pieces;)
                work(k);
        } catch (...) {
            // Every later fetch_add now yields at least pieces, so the other loops stop after
            // their current piece.
            next.store(pieces);
            throw;
        }
    };
    std::vector<std::future<void>> helpers;
    for (std::size_t t = 1; t < std::min(threads, pieces); ++t) {
        try {
            helpers.push_back(std::async(std::launch::async, take));
        } catch (const std::system_error&) {
            break; // no thread to be had: fewer do the work
        }
    }
    std::exception_ptr failure;
    try {
        take();
    } catch (...) {
        failure = std::current_exception();
    }
    // Helpers use next and work by reference, so each is waited for even after a failure.
    for (std::future<void>& helper : helpers) {
        try {
            helper.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
