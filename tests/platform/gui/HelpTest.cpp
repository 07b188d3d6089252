/*
 * Opens the help viewer on every topic and beside modal dialogs, and looks at the resulting window
 * through Qt's list of top-level widgets. The tests check titles and links, that keys still reach
 * the window while a dialog is modal, and that an open help window does not hold up the end of the
 * program.
 */
#include "platform/gui/Help.h"
#include "tests/support/Wait.h"
#include "tests/support/gui/ScriptedUser.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Finds the window by object name alone, and the cast relies on that name belonging to a
// QTextBrowser. Throws where there is none.
QTextBrowser& HelpWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "HelpWindow")
            return *static_cast<QTextBrowser*>(window);
    }
    throw std::runtime_error("no help window");
}

/// The key goes in by way of the window system, where a modal dialog would block it.
bool TakesKeys(QTextBrowser& window)
{
    // Moving the cursor drops any earlier selection, so a selection afterwards proves that this
    // Ctrl+A arrived.
    return WaitUntil([&] {
        window.moveCursor(QTextCursor::Start);
        QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        return window.textCursor().hasSelection();
    });
}

TEST(Help, EveryTopicHasItsOwnPageInBothLanguagesAndNoLinkIsDead)
{
    bool german = false;
    // The viewer gets a function, not a value, so changing `german` later takes effect at the next
    // jump.
    HelpViewer help([&] { return german; });
    QSet<QString> titles;
    for (const bool language : {false, true}) {
        german = language;
        for (int topic = 0; topic <= int(HelpTopic::DieProgrammoptionen); ++topic) {
            help.HelpJump(HelpTopic(topic), nullptr);
            const QTextBrowser& window = HelpWindow();
            EXPECT_FALSE(window.windowTitle().isEmpty());
            titles << window.windowTitle();
            // Links are resolved against the page they stand on; the leading ':' makes the path
            // one of Qt's built-in resources.
            for (const auto& link : QRegularExpression("href=\"(.*?)\"").globalMatch(window.toHtml()))
                EXPECT_TRUE(QFile::exists(':' + window.source().resolved(link.captured(1)).path()));
        }
    }
    // A title shared by two topics or by both languages would count once in the set and make it
    // smaller.
    EXPECT_EQ(titles.size(), 12);
    EXPECT_TRUE(HelpWindow().toPlainText().contains("regelmäßig"));
}

TEST(Help, StaysUsableBesideModalDialogs)
{
    HelpViewer help([] { return false; });
    // In the second round the window left from the first must work beside a dialog that did not
    // open it.
    for (const bool openedByDialog : {true, false}) {
        QDialog dialog;
        dialog.setObjectName("Dialog");
        ScriptedUser user;
        user.Works("Dialog", [&](QWidget&) {
            if (openedByDialog)
                help.HelpJump(HelpTopic::Verbindungen, &dialog);
            EXPECT_TRUE(TakesKeys(HelpWindow())) << openedByDialog;
            dialog.accept();
        });
        dialog.exec();
        EXPECT_TRUE(HelpWindow().isVisible());
    }
}

TEST(Help, DoesNotKeepTheProgramAlive)
{
    QWidget main;
    main.show();
    HelpViewer help([] { return false; });
    help.HelpJump(HelpTopic::Indice, &main);
    QTimer::singleShot(0, &main, &QWidget::close);
    // Ends the loop with 1 after 30 seconds, so that a help window that keeps the program running
    // fails the test and does not hang it.
    QTimer::singleShot(std::chrono::seconds(30), &main, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
