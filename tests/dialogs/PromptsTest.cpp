/*
 * Drives the folder and password dialogs through simulated keys and clicks, then reads what a
 * caller would see: visibility, Cancelled, and the accepted TargetFolder or Password. A test opens
 * the same form object repeatedly, so state left from one run can show in the next. Replies to
 * nested boxes are queued on User before the click that brings those boxes up.
 */
#include "core/LocalFiles.h"
#include "dialogs/download_folder/Unit6.h"
#include "dialogs/password/Unit8.h"
#include "tests/dialogs/DialogTest.h"

namespace {

class DownloadFolderDialog : public DialogTest
{
protected:
    TempFolder Folder;
    TForm6 Form6{Lang, Help};
};

TEST_F(DownloadFolderDialog, TheFolderFieldTakesNeitherFocusNorTypingAndLooksSo)
{
    Form6.TargetFolder = Folder.Path();
    for (const bool german : {true, false}) {
        Lang.SetGerman(german);
        Form6.open();
        auto& field = Find<QLineEdit>(Form6, "Edit1");
        EXPECT_TRUE(field.isReadOnly());
        EXPECT_EQ(field.palette().color(QPalette::Base), Form6.palette().color(QPalette::Window));
        EXPECT_NE(field.cursor().shape(), Qt::IBeamCursor);

        EXPECT_EQ(ClippedControls(Form6), "");

        EXPECT_NE(Form6.focusWidget(), &field);
        QTest::mouseClick(&field, Qt::LeftButton);
        EXPECT_NE(Form6.focusWidget(), &field);
        // These keys go straight to the field whether or not it has focus, so this checks that it
        // is read-only, apart from the focus checks above.
        QTest::keyClicks(&field, "/elsewhere");
        EXPECT_EQ(field.text().toStdString(), Folder.Path());
        Press(Form6, Qt::Key_Return);
        EXPECT_FALSE(Form6.isVisible() || Form6.Cancelled);
        EXPECT_EQ(Form6.TargetFolder, Folder.Path());
    }

    Form6.open();
    for (int control = 0; control < 6; ++control) {
        Press(Form6, Qt::Key_Tab);
        EXPECT_NE(Form6.focusWidget(), &Find(Form6, "Edit1")) << control;
    }
    Press(Form6, Qt::Key_Escape);
    EXPECT_TRUE(Form6.Cancelled);
}

TEST_F(DownloadFolderDialog, OkCreatesThePresetFolderUnderItsOwnBytes)
{
    // Neither level exists yet. The lone byte E4 is not valid UTF-8, so a path rebuilt from
    // displayed text would not match the preset.
    const std::string preset = Folder / "gone/b\xE4r";
    Form6.TargetFolder = preset;
    Form6.open();
    EXPECT_EQ(Find<QLineEdit>(Form6, "Edit1").selectedText(), "");
    Press(Form6, Qt::Key_Return);
    EXPECT_FALSE(Form6.isVisible() || Form6.Cancelled);
    EXPECT_EQ(Form6.TargetFolder, preset);
    EXPECT_TRUE(LocalFolderExists(preset));
}

TEST_F(DownloadFolderDialog, BrowsedAndCreatedFoldersCountOnlyAfterOk)
{
    PutFile(Folder / "other/file", "");
    Form6.TargetFolder = Folder.Path();
    // Escape has to come first: Return moves TargetFolder to other/new, after which a cancelled
    // run could no longer end at Folder.Path().
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        Form6.open();
        // Replies are used in click order: BitBtn3 picks "other", then is cancelled; BitBtn4 is
        // cancelled, then makes "new" below "other". A cancelled box must therefore not undo the
        // earlier choice.
        User.Chooses(Folder / "other").CancelsFileBox().CancelsInput().Enters("new");
        for (const char* button : {"BitBtn3", "BitBtn3", "BitBtn4", "BitBtn4"})
            Click(Form6, button);
        Press(Form6, key);
        EXPECT_EQ(Form6.Cancelled, key == Qt::Key_Escape);
        EXPECT_EQ(Form6.TargetFolder, Form6.Cancelled ? Folder.Path() : Folder / "other/new");
    }
}

TEST_F(DownloadFolderDialog, FolderThatCannotBeCreatedIsRefused)
{
    PutFile(Folder / "file", "");
    // A regular file stands where the folder should be, so neither a subfolder nor the target
    // itself can be created.
    Form6.TargetFolder = Folder / "file";
    Form6.open();
    User.Enters("below").Answers("creating the Folder.");
    Click(Form6, "BitBtn4");
    ASSERT_TRUE(User.WaitUntilDone());
    EXPECT_EQ(TextOf(Form6, "Edit1"), Folder / "file");

    User.Answers("Please select another Folder.");
    Click(Form6, "BitBtn1");
    ASSERT_TRUE(User.WaitUntilDone());
    EXPECT_TRUE(Form6.isVisible());
    Form6.close();
    EXPECT_TRUE(Form6.Cancelled);
}

using PasswordPrompt = DialogTest;

TEST_F(PasswordPrompt, OnlyOkTakesThePasswordAndTheFieldKeepsNothing)
{
    TForm8 form(Lang, Help);
    auto& field = Find<QLineEdit>(form, "Edit1");
    form.open();
    Type(field, "geheim ä");
    // Eight characters give eight asterisks, although "ä" takes two bytes in UTF-8.
    EXPECT_EQ(field.displayText(), "********");
    // Unlike in the folder dialog, Escape doesn't cancel here, and the Enter after it still
    // accepts.
    Press(form, Qt::Key_Escape);
    Press(form, Qt::Key_Enter);
    EXPECT_FALSE(form.isVisible() || form.Cancelled);

    const std::function<void()> ways[] = {[&] { Click(form, "BitBtn2"); }, [&] { form.close(); }};
    for (const auto& cancel : ways) {
        form.open();
        EXPECT_EQ(field.text(), "");
        Type(field, "other");
        cancel();
        EXPECT_TRUE(form.Cancelled);
        // The password from the earlier OK outlives each cancelled run, while the field itself
        // starts empty.
        EXPECT_EQ(form.Password, "geheim ä");
    }
}

} // namespace
