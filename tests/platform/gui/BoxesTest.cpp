/*
 * Opens real Qt boxes and checks what they return or show. ScriptedUser steps are queued before
 * the call that opens a box, because AskBox and InputBox return only once the box is closed;
 * TellBox returns at once and leaves its notices to the event loop. The last test checks that the
 * caption of a standard button follows the chosen language.
 */
#include "platform/gui/Boxes.h"
#include "platform/gui/ToolkitLanguage.h"
#include "tests/support/Wait.h"
#include "tests/support/gui/Controls.h"
#include "tests/support/gui/ScriptedUser.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Hidden message boxes are left out. Qt lists top-level windows in no set order, so compare the
// result directly only where one box at most should show.
QStringList TextsOnScreen()
{
    QStringList texts;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (const auto* box = qobject_cast<const QMessageBox*>(window); box && box->isVisible())
            texts << box->text();
    }
    return texts;
}

TEST(Boxes, OnlyYesAndOkAgree)
{
    const std::tuple<BoxButtons, QMessageBox::StandardButton, bool> cases[] = {
        {BoxButtons::YesNo, QMessageBox::Yes, true},          {BoxButtons::YesNo, QMessageBox::No, false},
        {BoxButtons::YesNoDefaultNo, QMessageBox::Yes, true}, {BoxButtons::YesNoDefaultNo, QMessageBox::No, false},
        {BoxButtons::OkCancel, QMessageBox::Ok, true},        {BoxButtons::OkCancel, QMessageBox::Cancel, false},
    };
    ScriptedUser user;
    for (const auto& [buttons, button, agreed] : cases) {
        user.Answers("Delete?", button);
        EXPECT_EQ(AskBox(nullptr, "Delete?", "Title", BoxIcon::Question, buttons), agreed);
    }
    // Escape has to count as a refusal, and markup in the question has to appear as typed, so a
    // name with tags in it cannot change how the question looks.
    user.Works({}, [](QWidget& box) {
        EXPECT_EQ(static_cast<QMessageBox&>(box).textFormat(), Qt::PlainText);
        Press(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(AskBox(nullptr, "<b>Delete?</b>", "Title", BoxIcon::Question, BoxButtons::YesNo));

    // Return presses the default button: Yes for YesNo, No for YesNoDefaultNo.
    for (const auto& [buttons, agreed] : {std::pair(BoxButtons::YesNo, true), {BoxButtons::YesNoDefaultNo, false}}) {
        user.Works({}, [](QWidget& box) { Press(box, Qt::Key_Return); });
        EXPECT_EQ(AskBox(nullptr, "Delete?", "Title", BoxIcon::Question, buttons), agreed);
    }
}

TEST(Boxes, NoticesComeOneByOneAndGoWithTheirParent)
{
    auto parent = std::make_unique<QWidget>();
    TellBox(parent.get(), "first", "Title", BoxIcon::Information);
    TellBox(nullptr, "second", "Title", BoxIcon::Information);
    TellBox(parent.get(), "orphan", "Title", BoxIcon::Information);
    TellBox(nullptr, "third", "Title", BoxIcon::Information);
    EXPECT_EQ(TextsOnScreen(), QStringList{"first"});

    // Takes the visible "first" and the waiting "orphan" along, so the user, who starts watching
    // only now, meets "second" and then "third".
    parent.reset();
    ScriptedUser user;
    user.Answers("second").Answers("third");
    EXPECT_TRUE(user.WaitUntilDone());
}

TEST(Boxes, NoticesGoOnWhileALongHandlerOnlyProcessesEvents)
{
    ScriptedUser user;
    user.Answers("first").Answers("second");
    QEventLoop loop;
    // Runs inside loop.exec(), so the notices have to advance through the nested processEvents()
    // calls while this handler has not returned.
    QTimer::singleShot(0, &loop, [&] {
        TellBox(nullptr, "first", "Title", BoxIcon::Information);
        TellBox(nullptr, "second", "Title", BoxIcon::Information);
        const QDeadlineTimer limit(std::chrono::seconds(30));
        while (IsBeingTold("second") && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        loop.quit();
    });
    loop.exec();
}

TEST(Boxes, InputKeepsUneditedBytesAndDropsLineBreaks)
{
    // Latin-1 bytes that are not valid UTF-8. A round trip through QString would change them, so
    // text nobody edited must come back as the original bytes.
    const std::string latin1 = "gr\xFC\xDF.txt";
    const auto ask = [&] { return InputBox(nullptr, "Rename", "<b>Name</b> & more", latin1); };
    ScriptedUser user;

    user.CancelsInput();
    EXPECT_EQ(ask(), latin1);

    user.Works("InputBox", [](QWidget& box) {
        EXPECT_EQ(Find<QLabel>(box, {}).textFormat(), Qt::PlainText);
        EXPECT_EQ(ClippedControls(box), "");
        Press(box, Qt::Key_Return);
    });
    EXPECT_EQ(ask(), latin1);

    user.Enters("süß");
    EXPECT_EQ(ask(), "süß");

    // The paste becomes the whole result, so the old name must start out selected; "\r\n" vanishes
    // and its two sides join.
    QApplication::clipboard()->setText("a\r\nDELE b");
    user.Works("InputBox", [](QWidget& box) {
        Press(box, Qt::Key_V, Qt::ControlModifier);
        Press(box, Qt::Key_Return);
    });
    EXPECT_EQ(ask(), "aDELE b");
}

TEST(ToolkitLanguage, StandardButtonsFollowIt)
{
    const auto cancelCaption = [] {
        return QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::Cancel).buttons().first()->text().toStdString();
    };
    ToolkitLanguage language;
    // Sets German twice in a row and then switches back and forth, so both a repeated setting and
    // a return to an earlier one are covered.
    for (const bool german : {true, true, false, true, false}) {
        language.SetGerman(german);
        EXPECT_EQ(cancelCaption(), german ? "Abbrechen" : "Cancel");
    }
}

} // namespace
