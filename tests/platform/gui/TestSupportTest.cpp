/*
 * Provokes failures on purpose to show that ScriptedUser and ClippedControls notice them.
 */
#include "platform/gui/Boxes.h"
#include "tests/support/gui/Controls.h"
#include "tests/support/gui/ScriptedUser.h"

#include <QLabel>

#include <gtest/gtest-spi.h>

// The window tests are only as strict as these helpers.

namespace {

TEST(ScriptedUser, FailsOnASurpriseAndOnAStepLeftOver)
{
    // On the heap, so that reset() runs the destructor inside the macro; "Save?" is still queued
    // then.
    auto user = std::make_unique<ScriptedUser>();
    user->Answers("Save?", QMessageBox::Yes);
    EXPECT_NONFATAL_FAILURE(AskBox(nullptr, "Delete?", "Title", BoxIcon::Question, BoxButtons::YesNo), "Delete?");
    EXPECT_NONFATAL_FAILURE(user.reset(), "Save?");
}

TEST(ClippedControls, FindsWhatIsTooSmallOrSticksOut)
{
    QWidget window;
    window.resize(300, 100);
    QLabel label("A caption", &window);
    window.show();
    EXPECT_EQ(ClippedControls(window), "");
    // Starts at 290 in a window 300 wide, so the caption runs over the right edge.
    label.move(290, 0);
    EXPECT_NE(ClippedControls(window), "");
    // Now wholly inside the window, but too narrow for its text.
    label.setGeometry(0, 0, 20, 50);
    EXPECT_NE(ClippedControls(window), "");
}

} // namespace
