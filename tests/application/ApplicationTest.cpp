#include "platform/gui/Application.h"
#include "platform/gui/Boxes.h"
#include "tests/support/Files.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/Wait.h"
#include "tests/support/gui/Controls.h"
#include "tests/support/gui/ScriptedUser.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

[[noreturn]] void Fail()
{
    throw std::runtime_error("Disk full");
}

/// Lets each kind of handler fail twice: the second time shows that the first left it in working order.
void FailEverywhere(QWidget& window, ScriptedUser& user)
{
    QPushButton button(&window);
    QObject::connect(&button, &QPushButton::clicked, Fail);
    button.show();
    QMenu menu(&window);
    QAction* action = menu.addAction("Save", QKeySequence(Qt::Key_F2), Fail);
    window.addAction(action);
    QTimer timer;
    timer.setSingleShot(true);
    timer.callOnTimeout(Fail);

    const std::function<void()> triggers[] = {
        [&] { Click(button); },
        [&] { timer.start(); },
        [&] { QMetaObject::invokeMethod(&window, Fail, Qt::QueuedConnection); },
        [&] {
            menu.popup({});
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
        },
        [&] { Press(window, Qt::Key_F2); },
    };
    for (const auto& trigger : triggers) {
        for (int round = 0; round < 2; ++round) {
            user.Answers("Disk full");
            trigger();
            ASSERT_TRUE(user.WaitUntilDone());
            ASSERT_TRUE(WaitUntil([] { return !IsBeingTold("Disk full"); }));
        }
    }
}

TEST(Application, ShowsAnyHandlersErrorAndGoesOn)
{
    static_cast<Application*>(qApp)->ErrorTitle = "Tessaro";
    QWidget window;
    window.show();
    ScriptedUser user;
    FailEverywhere(window, user);
    EXPECT_EQ(user.Seen.at(0).Title, "Tessaro");
}

TEST(Application, AnErrorLeavesAModalDialogRunning)
{
    QDialog dialog;
    ScriptedUser user;
    QTimer::singleShot(0, &dialog, [&] {
        FailEverywhere(dialog, user);
        dialog.accept();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST(Application, ATimerThatKeepsFailingGetsOneBox)
{
    int ticks = 0;
    QTimer timer;
    timer.callOnTimeout([&] {
        if (++ticks < 20)
            Fail();
    });
    timer.start();
    ASSERT_TRUE(WaitUntil([&] { return ticks > 20; }));

    ScriptedUser user;
    user.Answers("Disk full");
    EXPECT_TRUE(WaitUntil([] { return !IsBeingTold("Disk full"); }));
}

} // namespace

// Qt Widgets is built without exception support: its frames that an exception passes lose a few bytes.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

// A program of its own, since all other tests run under a plain QApplication that hides no exception from them.
int main(int argc, char** argv)
{
    UseOwnNetwork();
    testing::InitGoogleTest(&argc, argv);
    const TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    const Application application(argc, argv);
    return RUN_ALL_TESTS();
}
