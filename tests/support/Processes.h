#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

/// Runs a function in a copy of this process, which is killed at the latest when the object goes.
class ForkedProcess
{
public:
    explicit ForkedProcess(const std::function<void()>& work);
    ~ForkedProcess() { Kill(); }
    ForkedProcess(const ForkedProcess&) = delete;
    ForkedProcess& operator=(const ForkedProcess&) = delete;

    /// True when the function returned without throwing.
    bool Wait();
    void Kill();

private:
    pid_t Id;
};

/// A script that notes how it was started, to stand in for an editor, an opener or a shortcut's target.
class RecordingProgram
{
public:
    explicit RecordingProgram(std::string path);

    const std::string Path;

    /// Waits for the next start and returns its working folder followed by its arguments; nothing if none comes.
    std::vector<std::string> NextStart() const;
};
