/*
 * Plays several starts of the program against one another: a forked one that is killed, and
 * further instances in this process that find the first one or take its place.
 */
#include "platform/SingleInstance.h"

#include "platform/Shell.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/Wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>

TEST(SingleInstance, TheNextStartTakesOverFromACrashAndCanBeRaised)
{
    // The folder's path is longer than a Unix socket address can hold, and it is not valid UTF-8.
    setenv("XDG_DATA_HOME", (HomeFolder() + std::string(200, 'x') + "\xE9").c_str(), 1);
    const std::string running = HomeFolder() + "running";
    ForkedProcess crashing([&] {
        const TSingleInstance instance;
        // Written after the instance exists, so the file tells the parent that the first place is
        // taken.
        PutFile(running, "");
        pause();
    });
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(running); }));
    EXPECT_FALSE(TSingleInstance().IsFirst());
    crashing.Kill();

    const TSingleInstance first;
    EXPECT_TRUE(first.IsFirst());
    const QSignalSpy raised(&first, &TSingleInstance::RaiseRequested);
    for (int start = 1; start <= 2; ++start) {
        // Each start is a new instance that is gone again after its request.
        EXPECT_TRUE(TSingleInstance().RaiseFirst());
        EXPECT_TRUE(WaitUntil([&] { return raised.count() == start; }));
    }
}

TEST(SingleInstance, ALockThatCannotBeCreatedKeepsNobodyFromStarting)
{
    // No folder can be made below a plain file.
    PutFile(HomeFolder() + ".local", "a file where the folder belongs");
    EXPECT_TRUE(TSingleInstance().IsFirst());
}
