#include "platform/FileRemover.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

// The older files that replacements leave are removed on a thread of their own, yet never a file that has taken one's
// name since, and none is left when the remover goes.
TEST(FileRemover, RemovesWhatItIsGivenByTheTimeItFinishesOrGoesAndNothingThatTookItsNameSince)
{
    const TempFolder folder;
    const FileTree left = {{"7", "new"}, {"beside", "kept"}};
    {
        TFileRemover remover;
        for (int file = 0; file < 1000; ++file)
            PutFile(folder / std::to_string(file), "older");
        for (int file = 0; file < 1000; ++file)
            remover.Remove(folder / std::to_string(file));
        remover.Settle(folder / "7");
        PutFile(folder / "7", "new");
        PutFile(folder / "beside", "kept");
        remover.Finish();
        EXPECT_EQ(TreeContent(folder.Path()), left);

        for (int file = 0; file < 200; ++file) {
            PutFile(folder / ("later" + std::to_string(file)), "older");
            remover.Remove(folder / ("later" + std::to_string(file)));
        }
    }
    EXPECT_EQ(TreeContent(folder.Path()), left);
}
