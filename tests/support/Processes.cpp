/*
 * Starts helper processes for tests: a forked copy that runs a function, and a shell script that
 * records its starts in a file.
 */
#include "tests/support/Processes.h"

#include "tests/support/Files.h"
#include "tests/support/Wait.h"

#include <csignal>
#include <filesystem>
#include <sstream>
#include <utility>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ForkedProcess::ForkedProcess(const std::function<void()>& work) : Id(fork())
{
    if (Id < 0)
        throw std::runtime_error("cannot fork");
    if (Id > 0)
        return;
    // Covers a parent that dies without running the destructor.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
        work();
    } catch (...) {
        _exit(EXIT_FAILURE);
    }
    // The child must never return into the caller's code; _exit also skips the exit handlers
    // copied from the parent.
    _exit(EXIT_SUCCESS);
}

bool ForkedProcess::Wait()
{
    int status = 0;
    // Clearing Id first makes a second Wait false and a later Kill harmless.
    const pid_t id = std::exchange(Id, 0);
    return id > 0 && TEMP_FAILURE_RETRY(waitpid(id, &status, 0)) == id && status == 0;
}

void ForkedProcess::Kill()
{
    if (Id > 0)
        kill(Id, SIGKILL);
    Wait();
}

RecordingProgram::RecordingProgram(std::string path) : Path(std::move(path))
{
    // The rename shows NextStart only complete records.
    PutFile(Path, R"(#!/bin/sh
printf '%s\0' "$PWD" "$@" > "$0.part" && mv "$0.part" "$0.started"
)");
    fs::permissions(Path, fs::perms::owner_all);
}

std::vector<std::string> RecordingProgram::NextStart() const
{
    const std::string record = Path + ".started";
    if (!WaitUntil([&] { return fs::exists(record); }))
        return {};
    std::istringstream content(FileContent(record));
    // Otherwise the next call would return this start again.
    fs::remove(record);
    std::vector<std::string> fields;
    for (std::string field; std::getline(content, field, '\0');)
        fields.push_back(field);
    return fields;
}
