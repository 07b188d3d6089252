#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

/// Removes files on a thread of its own, for callers to whom the time that the file system takes to give back a file's
/// blocks matters. A file that somebody holds a lock on is left. What is still pending when it goes is removed first.
class TFileRemover
{
public:
    TFileRemover();
    ~TFileRemover();
    TFileRemover(const TFileRemover&) = delete;
    TFileRemover& operator=(const TFileRemover&) = delete;

    void Remove(std::string path);
    /// Removes the file now if its removal is pending, so that a new file may take its name.
    void Settle(const std::string& path);
    /// Waits until everything that it was given is removed or found held.
    void Finish();

private:
    void Work(const std::stop_token& stop);

    std::mutex Lock;
    std::condition_variable_any Changed;
    std::deque<std::string> Pending;
    std::string Removing;
    std::jthread Worker;
};
