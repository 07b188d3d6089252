/*
 * Checks what the items of the help menu open: the help window, the desktop's opener for web and
 * mail links, and the about box.
 */
#include "platform/Shell.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/Processes.h"

#include <QApplication>
#include <QLabel>

using namespace testing;

namespace {

using HelpMenu = WindowFixture;

QString HelpTitle()
{
    // Without a visible help window the title is empty, and the checks on it fail.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "HelpWindow" && window->isVisible())
            return window->windowTitle();
    }
    return {};
}

TEST_F(HelpMenu, EveryItemOpensWhatItNames)
{
    Start();
    PressKey(Qt::Key_F1);
    EXPECT_TRUE(HelpTitle().contains("Help"));
    Run("Lizenzvertrag1");
    EXPECT_TRUE(HelpTitle().contains("Licensing"));

    const RecordingProgram opener(HomeFolder() + "xdg-open");
    // A copy, because setenv may invalidate the text that getenv returned.
    const std::string path = getenv("PATH");
    // Put first in PATH, the recording program is found before a real xdg-open. The old value
    // returns below, as the environment belongs to the whole test process.
    setenv("PATH", (HomeFolder() + ':' + path).c_str(), 1);
    Run("ZurKalvaroInternetseite1");
    EXPECT_THAT(opener.NextStart(), ElementsAre(_, StartsWith("https:")));
    Run("Feedback1");
    EXPECT_THAT(opener.NextStart(), ElementsAre(_, StartsWith("mailto:")));
    setenv("PATH", path.c_str(), 1);

    Run("berKalvaroTessaro1");
    EXPECT_TRUE(App->Forms.Form5.isVisible());
    EXPECT_EQ(Find<QLabel>(App->Forms.Form5, "Label6").text(), "Version 1.31");
}

} // namespace
