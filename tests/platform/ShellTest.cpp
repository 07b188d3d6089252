/*
 * Checks the folders and started programs of the platform layer against the real system. A
 * recording program stands in for the started one and reports the arguments that reached it, which
 * shows what was passed on without a shell or a text conversion in between.
 */
#include "platform/Shell.h"

#include "platform/Descriptor.h"
#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gmock/gmock.h>

#include <filesystem>

#include <fcntl.h>

namespace fs = std::filesystem;
using namespace testing;

TEST(Shell, TheDataFolderIsPrivateAndARelativeDataHomeIsIgnored)
{
    // The XDG rules want an absolute path here and have a relative one ignored, so the default
    // below HOME applies.
    setenv("XDG_DATA_HOME", "relative", 1);
    const std::string folder = DataFolder();
    EXPECT_EQ(folder, getenv("HOME") + std::string("/.local/share/Kalvaro/Tessaro/"));
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0700));
}

TEST(Shell, StartsAProgramWithItsArgumentsUntouched)
{
    // The lone \xE9 is not valid UTF-8, so the path has to be passed on as bytes.
    const RecordingProgram editor(HomeFolder() + "my \xE9" + "ditor");
    StartProgram(editor.Path, {"a b; $(c) 'd'", "", "M\xFCller"});
    EXPECT_THAT(editor.NextStart(), ElementsAre(_, "a b; $(c) 'd'", "", "M\xFCller"));

    // A file without the right to execute and a missing one must both fail in the caller, with the
    // program named.
    fs::permissions(editor.Path, fs::perms(0600));
    for (const std::string& program : {editor.Path, HomeFolder() + "missing"})
        EXPECT_THAT([&] { StartProgram(program, {}); }, ThrowsMessage<std::runtime_error>(HasSubstr(program)));
}

TEST(Shell, AStartedProgramInheritsNoOpenFile)
{
    // F_DUPFD sets no close-on-exec flag, and numbers from 100 up keep clear of those that the
    // shell opens itself.
    const TDescriptor inheritable(fcntl(STDERR_FILENO, F_DUPFD, 100));
    const RecordingProgram recorder(HomeFolder() + "recorder");
    // The shell hands its descriptor numbers to the recorder as arguments; finding "1" among them
    // proves that the listing worked.
    StartProgram("sh", {"-c", "exec \"$0\" $(ls /proc/self/fd)", recorder.Path});
    EXPECT_THAT(recorder.NextStart(), AllOf(Contains("1"), Not(Contains(std::to_string(inheritable.Get())))));
}

TEST(Shell, APrivateFolderGoesUnlessItIsKept)
{
    for (const bool keep : {false, true}) {
        std::string path;
        {
            TPrivateFolder folder;
            path = folder.Path();
            EXPECT_EQ(fs::status(path).permissions(), fs::perms(0700));
            PutFile(path + "copy", "text");
            if (keep)
                folder.Keep();
        }
        // remove_all counts what it removes: the folder and its copy make 2, a folder already gone
        // 0.
        EXPECT_EQ(fs::remove_all(path), keep ? 2u : 0u);
    }
}
