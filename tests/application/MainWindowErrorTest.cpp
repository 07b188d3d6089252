#include "app/Program.h"
#include "platform/Shell.h"
#include "tests/support/gui/Controls.h"
#include "tests/support/gui/ScriptedUser.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Application, TheMainWindowGoesOnAfterAFailedCommand)
{
    Program program;
    program.Form1.Start({});
    program.Queue.AppendQueueEntries({{"a.txt", "/", TopLevel}});
    const std::string savedQueues = DataFolder() + "Queue.dat";
    std::filesystem::create_directory(savedQueues);

    ScriptedUser user;
    user.Enters("work").Answers("Queue.dat");
    Trigger(program.Form1, "QueueSpeichern1");
    ASSERT_TRUE(user.WaitUntilDone());

    std::filesystem::remove(savedQueues);
    user.Enters("work");
    Trigger(program.Form1, "QueueSpeichern1");
    ASSERT_TRUE(user.WaitUntilDone());
    EXPECT_TRUE(std::filesystem::is_regular_file(savedQueues));
}

} // namespace
