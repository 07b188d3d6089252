/*
 * Checks Form7, which opens first and then runs the CountSelection callback from the event loop
 * while it shows figures and an animation. Most of the checks therefore sit inside that callback,
 * where the count is still under way, and the rest follow after it has returned. CancelRequested
 * is the dialog's signal to stop the count, and the fixture keeps its number in CancelRequests.
 */
#include "dialogs/information/Unit7.h"
#include "tests/dialogs/DialogTest.h"

using testing::EndsWith;

namespace {

class InformationDialog : public DialogTest
{
protected:
    InformationDialog()
    {
        QObject::connect(&Form7, &TForm7::CancelRequested, [this] { ++CancelRequests; });
    }

    /// Returns when the count has.
    void OpenAndCount(const std::function<void()>& count)
    {
        bool counted = false;
        // The flag is set before the count starts. As the count runs inside the event handling of
        // WaitUntil, the wait still cannot return before it has ended.
        Form7.CountSelection = [&] { counted = true, count(); };
        Form7.open();
        EXPECT_TRUE(WaitUntil([&] { return counted; }));
    }

    // Compares the image on show with the one at the start, so it returns as soon as the animation
    // moves on, or false once the limit has passed.
    bool PictureChanges(std::chrono::milliseconds limit) const
    {
        const auto picture = [this] { return Find<QLabel>(Form7, "Image1").pixmap().toImage(); };
        const QImage before = picture();
        return WaitUntil([&] { return picture() != before; }, limit);
    }

    static constexpr std::chrono::milliseconds TwoFrames{700};
    int CancelRequests = 0;
    TForm7 Form7{Lang};
};

TEST_F(InformationDialog, ShowsRunningAndFinalFigures)
{
    OpenAndCount([&] {
        const int width = Form7.width();
        // The path of more than 500 characters must be shortened from the front: its end stays
        // readable and the window keeps its width.
        Form7.ShowFigures({"/<b>site", "/" + std::string(500, 'x') + "/end", 2, 1, 10});
        // The 30 seconds are only an upper limit for a slow machine; the wait ends with the first
        // new picture.
        EXPECT_TRUE(PictureChanges(std::chrono::seconds(30)));
        EXPECT_THAT(TextOf(Form7, "Label6"), EndsWith("x/end"));
        EXPECT_EQ(ClippedControls(Form7), "");
        EXPECT_EQ(Form7.width(), width);
        EXPECT_FALSE(Find(Form7, "SpeedButton1").isEnabled());
        // The last field marks the final figures. It turns the path line into "Done", and 1536
        // bytes are shown as 1.5 KB.
        Form7.ShowFigures({"/<b>site", "/last", 12, 3, 1536, true});
    });
    const std::map<QString, std::string> lines = {
        {"Label6", "Done"}, {"Label8", "/<b>site"}, {"Label7", "12"}, {"Label9", "3"}, {"Label10", "1.5 KB"}};
    for (const auto& [label, text] : lines)
        EXPECT_EQ(TextOf(Form7, label), text);
    Click(Form7, "SpeedButton1");
    EXPECT_FALSE(Form7.isVisible());

    // Opening again has to clear the figures of the last count and lock the button.
    Form7.open();
    EXPECT_EQ(TextOf(Form7, "Label7"), "0");
    EXPECT_FALSE(Find(Form7, "SpeedButton1").isEnabled());
}

TEST_F(InformationDialog, ClosingWaitsForTheCountAndOnlyCancelAndEscapeStopIt)
{
    // Each way to close comes with the number of cancel requests it should send: closing the
    // window just waits, the other two also ask the count to stop.
    const std::pair<std::function<void()>, int> ways[] = {
        {[&] { Form7.close(); }, 0},
        {[&] { Click(Form7, "SpeedButton2"); }, 1},
        {[&] { Press(Form7, Qt::Key_Escape); }, 1},
    };
    for (const auto& [close, requests] : ways) {
        CancelRequests = 0;
        OpenAndCount([&] {
            close();
            // The window must outlive the count, since the callback may still show figures in it.
            EXPECT_TRUE(Form7.isVisible());
        });
        EXPECT_FALSE(Form7.isVisible());
        EXPECT_EQ(CancelRequests, requests);
    }
}

TEST_F(InformationDialog, CancelBeforeTheStartRunsNoCount)
{
    bool counted = false;
    Form7.CountSelection = [&] { counted = true; };
    Form7.open();
    // Clicked before the event loop gets a turn, so the count is still waiting to start. It has to
    // be dropped, and with nothing running there is nothing to cancel.
    Find<QAbstractButton>(Form7, "SpeedButton2").click();
    EXPECT_FALSE(WaitUntil([&] { return counted; }, TwoFrames));
    EXPECT_EQ(CancelRequests, 0);
}

TEST_F(InformationDialog, FailedCountEndsTheAnimationAndCanBeClosed)
{
    User.Answers("no luck");
    // The exception must end inside the dialog, which shows its text in a message box and stays
    // open until the user closes it.
    OpenAndCount([] { throw std::runtime_error("no luck"); });
    ASSERT_TRUE(User.WaitUntilDone());
    EXPECT_FALSE(PictureChanges(TwoFrames));
    Click(Form7, "SpeedButton2");
    EXPECT_FALSE(Form7.isVisible());
}

} // namespace
