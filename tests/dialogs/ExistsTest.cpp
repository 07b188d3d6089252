/*
 * Checks Form3, which asks what to do when a file or folder exists and puts the answer into an
 * ExistsRules object. Form3.Ask blocks until the dialog closes, so the fixture scripts the user's
 * actions first and then asks; the Rules member is carried from one question to the next within a
 * test. The preselected answer and the count-down come from Form4, which must load its settings
 * again after a change in the store.
 */
#include "core/Product.h"
#include "dialogs/exists/Unit3.h"
#include "tests/dialogs/DialogTest.h"

#include <QApplication>

using testing::ElementsAre;
using testing::FieldsAre;

namespace {

class ExistsDialog : public DialogTest
{
protected:
    // Returns what the dialog returns: true for an answer, including one by count-down, and false
    // for a cancel.
    bool Ask(const ExistsQuestion& question, const std::function<void()>& answer)
    {
        User.Works("Form3", [&](QWidget&) { answer(); });
        return Form3.Ask(question, Rules);
    }

    void Configure(const TRegistry::Values& values)
    {
        Settings.PushAll(values);
        // Form3 reads the options through Form4, which goes by the values of its last load, so
        // storing them is not enough.
        Form4.LoadSettings();
    }

    void MovePointer()
    {
        // Sent directly to a label inside the dialog, so the movement must be noticed over child
        // controls too.
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(), Qt::NoButton, {}, {});
        QApplication::sendEvent(&Find(Form3, "Label2"), &move);
    }

    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // without the break, the "e" would join \xDF. The first size needs more than 32 bits.
    const ExistsQuestion File{"gr\xFC\xDF"
                              "e.txt",
                              false, 5'001'234'567, 999};
    const ExistsQuestion Folder{"images", true};
    const std::function<void()> Enter = [this] { Press(Form3, Qt::Key_Return); };
    ExistsRules Rules;
    TForm3 Form3{Lang, Form4, Help};
};

TEST_F(ExistsDialog, AnswersGoIntoTheRulesOfTheirKindOnly)
{
    const std::map<QString, FileAction> choices = {{"RadioButton1", FileAction::Skip},
                                                   {"RadioButton2", FileAction::Overwrite},
                                                   {"RadioButton3", FileAction::Append},
                                                   {"RadioButton4", FileAction::OverwriteIfSizeDiffers}};
    for (const auto& choice : choices) {
        // CheckBox1 is clicked in each round and the flag is true each time, so every question
        // starts with the box unchecked.
        EXPECT_TRUE(Ask(File, [&] { Click(Form3, choice.first), Click(Form3, "CheckBox1"), Click(Form3, "Button1"); }));
        EXPECT_THAT(Rules, FieldsAre(choice.second, true, DirAction::NeverChosen, false));
    }
    EXPECT_EQ(TextOf(Form3, "Edit1"), "grüße.txt");
    EXPECT_EQ(TextOf(Form3, "Label5"), "5.001.234.567 Bytes ");
    EXPECT_EQ(TextOf(Form3, "Label6"), "999 Bytes ");

    EXPECT_TRUE(Ask(Folder, Enter));
    // The file half still holds the last choice of the loop. The plain Return accepted the
    // preselected Use and left the flag false.
    EXPECT_THAT(Rules, FieldsAre(FileAction::OverwriteIfSizeDiffers, true, DirAction::Use, false));
    EXPECT_TRUE(Ask(Folder, [&] {
        EXPECT_EQ(TextOf(Form3, "Label1"), "Folder allready exists:");
        EXPECT_FALSE(Find(Form3, "RadioButton1").isVisible());
        Click(Form3, "RadioButton6"), Click(Form3, "CheckBox1"), Click(Form3, "Button1");
    }));
    EXPECT_THAT(Rules, FieldsAre(FileAction::OverwriteIfSizeDiffers, true, DirAction::Skip, true));
}

TEST_F(ExistsDialog, EveryWayOfCancellingLeavesTheRulesAlone)
{
    const std::function<void()> ways[] = {[&] { Click(Form3, "Button2"); }, [&] { Press(Form3, Qt::Key_Escape); },
                                          [&] { Form3.close(); }};
    for (const auto& cancel : ways) {
        // Changes the choice and the box before cancelling; otherwise untouched rules would prove
        // nothing.
        EXPECT_FALSE(Ask(File, [&] { Click(Form3, "RadioButton2"), Click(Form3, "CheckBox1"), cancel(); }));
        EXPECT_THAT(Rules, FieldsAre(FileAction::NeverChosen, false, DirAction::NeverChosen, false));
    }
}

TEST_F(ExistsDialog, PreselectsTheLastAnswerUnlessTheOptionsFixOne)
{
    Rules = {FileAction::Append, false, DirAction::Skip, false};
    EXPECT_TRUE(Ask(File, Enter) && Ask(Folder, Enter));
    EXPECT_THAT(Rules, FieldsAre(FileAction::Append, false, DirAction::Skip, false));

    // The stored "2" stands for Overwrite and "1" for Use. They now win over Append and Skip,
    // which were the last answers.
    Configure({{"autoonfileexists", "2"}, {"autoondirexists", "1"}});
    EXPECT_TRUE(Ask(File, Enter) && Ask(Folder, Enter));
    EXPECT_THAT(Rules, FieldsAre(FileAction::Overwrite, false, DirAction::Use, false));
}

TEST_F(ExistsDialog, CountsDownToThePreselectionDespiteAnEarlyPointerMove)
{
    Configure({{"autoselect", "1"}, {"autoselecttime", "1"}, {"autoonfileexists", "3"}});
    std::vector<std::string> titles;
    QObject::connect(&Form3, &QWidget::windowTitleChanged, [&](const QString& title) {
        // The normal title also arrives through this signal and is not part of the count.
        if (title == MsgTitle)
            return;
        titles.push_back(title.toStdString());
        // Moves the pointer right after the first count title, when the dialog has just appeared.
        // Such a move must not stop the count.
        if (titles.size() == 1)
            MovePointer();
    });
    // Asked without a scripted user: the count-down alone has to close the dialog, with Append
    // preselected by "3".
    EXPECT_TRUE(Form3.Ask(File, Rules));
    EXPECT_THAT(titles, ElementsAre("Automatic Selection in 1 seconds.", "Automatic Selection in 0 seconds."));
    EXPECT_THAT(Rules, FieldsAre(FileAction::Append, false, DirAction::NeverChosen, false));
}

TEST_F(ExistsDialog, LaterSignsOfTheUserStopTheCountDown)
{
    Configure({{"autoselect", "1"}, {"autoselecttime", "1000"}});
    const std::function<void()> signs[] = {[&] { MovePointer(); }, [&] { Press(Form3, Qt::Key_X); },
                                           [&] { Find<QAbstractButton>(Form3, "RadioButton2").click(); }};
    for (const auto& sign : signs) {
        Ask(File, [&] {
            // Waits for a title in the nine hundreds, such as 999. By then a second has passed and
            // a pointer move counts as a sign of the user.
            EXPECT_TRUE(WaitUntil([&] { return Form3.windowTitle().contains(" 99"); }));
            sign();
            EXPECT_EQ(Form3.windowTitle(), MsgTitle);
            // 1200 milliseconds is longer than one step of the count, so a count still running
            // would change the title in that time.
            EXPECT_FALSE(WaitUntil([&] { return Form3.windowTitle() != MsgTitle; }, std::chrono::milliseconds(1200)));
            Form3.close();
        });
    }
}

} // namespace
