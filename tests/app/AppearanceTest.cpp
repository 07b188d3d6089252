/*
 * Tests how the main window looks and what it remembers: language, bars, view styles, size and the
 * log. The tests work the form through the fixture's helpers and then read the widgets. A further
 * Start within a test stands for the next run of the program, so what is expected after it has to
 * come from the stored settings.
 */
#include "app/LogView.h"
#include "components/FastShellLink.h"
#include "tests/app/WindowFixture.h"

#include <QClipboard>
#include <QDir>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

using namespace testing;

namespace {

class Appearance : public WindowFixture
{
protected:
    // Handle 0 of a QSplitter is hidden; handle 1 lies between the first two widgets.
    QSplitterHandle& Bar(const QString& splitter) { return *Find<QSplitter>(Form(), splitter).handle(1); }

    /// Where the upright bar and the level bar stand in the window.
    QPoint Bars()
    {
        return {Bar("Splitter1").mapTo(&Form(), QPoint()).x(), Bar("Splitter2").mapTo(&Form(), QPoint()).y()};
    }

    void Drag(const QString& splitter, QPoint by)
    {
        // No move event comes between press and release, so the bar has to take its new place from
        // the point of release. Pressing at the centre is of no account, since only the distance
        // counts.
        QSplitterHandle& bar = Bar(splitter);
        const QPoint grip = bar.rect().center();
        QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, grip + by);
    }

    void Resize(QSize size)
    {
        Form().resize(size);
        Settle();
    }

    bool IsChecked(const QString& item) const { return Find<QAction>(Form(), item).isChecked(); }
};

TEST_F(Appearance, TheLanguageSwitchesAtOnceAndStays)
{
    Start();
    SetOptions({"CheckBox9"});
    // Far below what the window can shrink to, so the texts are checked where room is scarcest.
    Resize({1, 1});
    // English comes first, so the German pass shows a change in a running window.
    for (const bool german : {false, true}) {
        Run(german ? "Deutsch1" : "English1");
        EXPECT_EQ(Find<QAction>(Form(), "ToolButton1").text(), german ? "Verbinden" : "Connect");
        EXPECT_EQ(RemoteView().View().model()->headerData(1, Qt::Horizontal), german ? "Größe" : "Size");
        EXPECT_EQ(ClippedControls(Form()), "");
        EXPECT_LE(Find<QToolBar>(Form(), "ToolBar1").sizeHint().width(), Form().width());
        // Just one of the two shortcuts may exist, so a switch has to remove the one in the other
        // language.
        EXPECT_EQ(ShortcutExists(TKReg::GetDirSendTo(), "Tessaro Warteschlange"), german);
        EXPECT_EQ(ShortcutExists(TKReg::GetDirSendTo(), "Tessaro Queue"), !german);
    }

    Start();
    EXPECT_TRUE(IsChecked("Deutsch1"));
    // The answer is arranged before the command runs, because the box appears while the command is
    // under way. "&Nein" is Qt's own text and shows that the toolkit has changed its language too.
    User.Works("", [](QWidget& box) {
        const QMessageBox& question = static_cast<QMessageBox&>(box);
        EXPECT_EQ(question.text(), "Möchten Sie das Logbuch wirklich löschen?");
        EXPECT_EQ(question.button(QMessageBox::No)->text(), "&Nein");
        Click(*question.button(QMessageBox::No));
    });
    Run("Logbuchlschen1");
}

TEST_F(Appearance, BarsFollowTheMouseWithinLimitsAndScaleWithTheWindow)
{
    Start();
    Resize({992, 554}); // 1000 x 600 with the frame
    EXPECT_EQ(Bars(), QPoint(500, 300));
    Drag("Splitter1", {-200, 0});
    Drag("Splitter2", {0, 60});
    EXPECT_EQ(Bars(), QPoint(300, 360));
    // The bars keep their share of the framed size: 300 of 1000 becomes 360 of 1200, and 360 of
    // 600 becomes 480 of 800.
    Resize({1192, 754});
    EXPECT_EQ(Bars(), QPoint(360, 480));

    // Drags far beyond the edges stop at the limits: 20 and 150 at one end, 1160 and 680 at the
    // other.
    Drag("Splitter1", {-2000, 0});
    Drag("Splitter2", {0, -2000});
    EXPECT_EQ(Bars(), QPoint(20, 150));
    Drag("Splitter2", {0, 2000});
    Drag("Splitter1", {2000, 0});
    EXPECT_EQ(Bars(), QPoint(1160, 680));
}

TEST_F(Appearance, LayoutAndViewsAreFoundAgain)
{
    Start();
    // A width of 1 gives the narrowest window. Its real width is read back below rather than
    // assumed.
    Resize({1, 554});
    Drag("Splitter2", {0, 60});
    Run("GroeSymbole3");
    Run("Liste2");
    // The styles were chosen through other items than those checked here, so the items for one
    // style have to agree.
    EXPECT_TRUE(IsChecked("GroeSymbole1") && IsChecked("Liste4") && !IsChecked("Details4"));
    const QSize size = Form().size();
    const QPoint bars = Bars();
    EXPECT_EQ(bars.y(), 360);

    Start();
    EXPECT_EQ(Form().size(), size);
    EXPECT_EQ(Bars(), bars);
    EXPECT_TRUE(IsChecked("GroeSymbole1") && IsChecked("Liste4"));
    // Read as properties, which spares the test from knowing the class of the view.
    EXPECT_EQ(QueueView().View().property("viewMode").toInt(), QListView::IconMode);
    EXPECT_EQ(RemoteView().View().property("flow").toInt(), QListView::TopToBottom);

    Form().showMaximized();
    Start();
    EXPECT_TRUE(Form().isMaximized());
}

TEST_F(Appearance, DamagedValuesLeaveAUsableWindow)
{
    // No number, a negative one, a number with a tail, and the largest signed 32-bit value.
    for (const char* value : {"x", "-7", "9x", "2147483647"}) {
        SCOPED_TRACE(value);
        // The program ends before the values are written, so that its closing cannot write over
        // them.
        App.reset();
        for (const char* name : {"s1", "s2", "h", "w", "winst", "ViewQueue", "ViewRemote"})
            Settings.Push(name, value);
        Start();
        EXPECT_THAT(Form().height(), AllOf(Ge(462), Le(2000)));
        EXPECT_THAT(Bars().y(), AllOf(Ge(150), Lt(Form().height())));
        EXPECT_TRUE(IsChecked("Details1") && IsChecked("Details2"));
    }
}

TEST_F(Appearance, AnImportedLayoutSurvivesClosingUnlessTheUserChangesIt)
{
    Start();
    Settings.PushAll({{"s1", "50"}, {"s2", "70"}, {"h", "600"}, {"w", "745"}, {"winst", "0"}, {"timeout", "33"}});
    User.Chooses(Local / "mine");
    Run("Einstellungenexportieren1");

    for (const bool changed : {false, true}) {
        // Values unlike the exported ones, so that a timeout of 33 can only come from the import.
        Settings.PushAll({{"s2", "50"}, {"timeout", "10"}});
        User.Chooses(Local / "mine.cfg");
        Run("Einstellungenimportieren1");
        EXPECT_EQ(App->Link.Opts.TimeoutSeconds(), 33);
        if (changed)
            Drag("Splitter2", {0, -180});
        Start();
        EXPECT_EQ(Form().height(), 554);
        // 70 percent of 600 is 420. In the second pass the bar starts from there, and the drag
        // takes it to 420 - 180 = 240.
        EXPECT_EQ(Bars().y(), changed ? 240 : 420);
    }
}

TEST_F(Appearance, TheLogFollowsItsEndAndIsCopiedSavedAndCleared)
{
    Connect();
    auto& log = Find<LogView>(Form(), "Memo1");
    // Without something to scroll, value and maximum would both be 0 and the next check would
    // prove nothing.
    Await("the log to fill", [&] { return log.verticalScrollBar()->maximum() > 0; });
    EXPECT_EQ(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());

    log.setFocus();
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_THAT(QGuiApplication::clipboard()->text().toStdString(), HasSubstr(" USER tester.\n"));

    // The box opens where the user saved last, and at first at home.
    User.Chooses(Local / "plain");
    Run("Logbuchspeichern1");
    User.Chooses(Local / "rich", 1);
    Run("Logbuchspeichern2");
    EXPECT_EQ(User.Seen.at(0).Text.toStdString(), QDir::homePath().toStdString());
    EXPECT_EQ(User.Seen.at(1).Text.toStdString(), Local.Path());
    User.Answers("clear the Logfile?", QMessageBox::Yes);
    Run("Logbuchlschen2");
    // The copied text ends its lines with \n, the saved one with \r\n. The names were chosen
    // without an extension, so .txt and .rtf have been added.
    EXPECT_THAT(FileContent(Local / "plain.txt"), HasSubstr(" USER tester.\r\n"));
    EXPECT_THAT(FileContent(Local / "rich.rtf"), StartsWith("{\\rtf"));
    EXPECT_EQ(log.verticalScrollBar()->maximum(), 0);
}

} // namespace
