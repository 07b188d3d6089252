/*
 * Drives Form2, the list of stored connections, through mouse and keyboard in its two modes:
 * picking a connection to use, and editing the list. The fixture saves three connections, records
 * each ConnectRequested signal in Requests, and offers helpers that click or point at a row in
 * whichever view is showing. Tests compare three places after each step: the recorded requests,
 * the saved connection list and the settings. Edits stay in the dialog's own list until a button
 * or an answer saves them, so several tests check the stored list before and after that moment.
 */
#include "dialogs/connections/Unit2.h"
#include "tests/dialogs/DialogTest.h"

#include <QApplication>
#include <QClipboard>

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

class ConnectionsManager : public DialogTest
{
protected:
    ConnectionsManager()
    {
        SaveConnections({First, Second, Third});
        // The window has to be hidden before the signal goes out, so that is checked on each
        // request.
        QObject::connect(&Form2, &TForm2::ConnectRequested, [this](const StoredConnection& connection) {
            EXPECT_FALSE(Form2.isVisible());
            Requests.push_back(connection);
        });
    }

    void OpenForEditing()
    {
        // The mode lasts for one showing: a later open() without this line is back to connecting.
        Form2.EditMode = true;
        Form2.open();
    }

    QAbstractItemView& View() const
    {
        // The dialog holds two views, and the check box decides which is on screen. Events for the
        // hidden one would reach no row.
        return Find<QAbstractItemView>(Form2, IsChecked(Form2, "CheckBox1") ? "ReportView" : "IconView");
    }

    // The centre is in viewport coordinates, which is why the helpers below send their events to
    // the viewport and not to the view.
    QPoint RowCentre(int row) const { return View().visualRect(View().model()->index(row, 0)).center(); }
    void ClickRow(int row) const { QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, RowCentre(row)); }

    void DoubleClickRow(int row) const
    {
        // A real double click arrives as press, release, double-click event and release. If the
        // first click already connects, the rest of the sequence still follows and must not
        // connect again.
        ClickRow(row);
        QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, RowCentre(row));
        QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, RowCentre(row));
    }

    void PointAtRow(int row) const
    {
        QMouseEvent move(QEvent::MouseMove, RowCentre(row), QPointF(), Qt::NoButton, {}, {});
        QApplication::sendEvent(View().viewport(), &move);
    }

    // Lists the enabled controls in the fixed order of the loop, each followed by a blank, hence
    // the blank at the end of expected texts such as "Button1 ".
    std::string Enabled() const
    {
        std::string names;
        for (const char* name : {"Button1", "Button5", "Button6", "Button7", "Edit1"})
            names += Find(Form2, name).isEnabled() ? std::string(name) + ' ' : "";
        return names;
    }

    const StoredConnection First{"First", "one.example", "/a", "anna", Scrambler.Encode("secret"), "21"};
    // FC and E4 are ü and ä in Latin-1 and are not valid UTF-8. The editor shows the name as
    // Müller, but saving must give back the same bytes.
    const StoredConnection Second{"M\xFCller", "two.example", "/b\xE4r", "bert", "", "2121"};
    // Markup in the name and a line break in the password must come through saving and loading
    // unchanged.
    const StoredConnection Third{"<b>Third", "three.example", "/", "cleo", "line\nbreak", "990"};
    ConnectionList Requests;
    TForm2 Form2{Lang, Settings, Scrambler, Form4, Help};
};

TEST_F(ConnectionsManager, FirstConnectionIsCreatedAndUsed)
{
    // Replaces the three connections of the fixture before the dialog opens.
    SaveConnections({});
    User.Answers("''Edit...'' and then select ''New''");
    Form2.open();
    ASSERT_TRUE(User.WaitUntilDone());
    EXPECT_EQ(Enabled(), "");
    // With nothing to connect to, Return must have no effect; the editor panel stays hidden too.
    Press(Form2, Qt::Key_Return);
    EXPECT_FALSE(Find(Form2, "Panel2").isVisible());

    Click(Form2, "Button3");
    EXPECT_EQ(TextOf(Form2, "Button3"), "Hide");
    Click(Form2, "Button4");
    EXPECT_EQ(Form2.focusWidget(), &Find(Form2, "Edit1"));
    Type(Form2, "Edit1", "Büro");
    Type(Form2, "Edit2", "host.example");
    Type(Form2, "Edit3", "user");
    Type(Form2, "Edit4", "pässword");
    // Typing changes the dialog's own list; the stored one is still empty until Button1.
    EXPECT_THAT(LoadConnections(), IsEmpty());
    // Changed behind the dialog's back: Form4 reports 77 at the end only if connecting loads the
    // settings again.
    Settings.Push("timeout", "77");
    Click(Form2, "Button1");

    // The folder "/" and the port "21" were not typed; they are what a new connection starts with.
    const StoredConnection made{"Büro", "host.example", "/", "user", Scrambler.Encode("pässword"), "21"};
    EXPECT_THAT(Requests, ElementsAre(made));
    EXPECT_THAT(LoadConnections(), ElementsAre(made));
    EXPECT_EQ(Settings.Pop("CurrentConnection"), "0");
    EXPECT_EQ(Form4.TimeoutSeconds(), 77);
}

TEST_F(ConnectionsManager, EveryWayOfPickingConnectsOnce)
{
    // With the editor open, a single click selects a row for editing and a double click connects,
    // so the last way first clicks row 2 and then double-clicks row 1.
    const std::map<std::string, std::function<void()>> ways = {
        {"click", [&] { ClickRow(1); }},
        {"double click", [&] { DoubleClickRow(1); }},
        {"point and Space", [&] { PointAtRow(1), Press(Form2, Qt::Key_Space); }},
        {"point and Enter", [&] { PointAtRow(1), Press(Form2, Qt::Key_Return); }},
        {"double click beside the editor", [&] { Click(Form2, "Button3"), ClickRow(2), DoubleClickRow(1); }},
    };
    for (const char* style : {"0", "1"}) {
        for (const auto& [name, pick] : ways) {
            SCOPED_TRACE(name + " in style " + style);
            // Starting from index 0 proves that the "1" found afterwards was written by the pick.
            Settings.PushAll({{"ConListStyle", style}, {"CurrentConnection", "0"}});
            Requests.clear();
            Form2.open();
            // Puts the pointer on another row first, so that the move to row 1 is a real change of
            // row.
            PointAtRow(0);
            pick();
            // One element exactly: a double click that connected on its first click and again on
            // its second would give two.
            EXPECT_THAT(Requests, ElementsAre(Second));
            EXPECT_EQ(Settings.Pop("CurrentConnection"), "1");
        }
    }
}

TEST_F(ConnectionsManager, EditModeRearrangesAndSavesWithoutConnecting)
{
    OpenForEditing();
    EXPECT_EQ(Enabled(), "Button1 ");
    // In this mode a double click selects without connecting, and pointing at row 2 afterwards
    // must not take the selection away from row 1.
    DoubleClickRow(1);
    PointAtRow(2);
    EXPECT_EQ(TextOf(Form2, "Edit1"), "Müller");
    // Moves Second to the top, giving Second, First, Third. Button6 goes grey as there is no row
    // above.
    Click(Form2, "Button6");
    EXPECT_EQ(Enabled(), "Button1 Button5 Button7 Edit1 ");
    Type(Form2, "Edit6", "22");

    // Row 1 is now First. Button7 moves it down, giving Second, Third, First, and goes grey at the
    // end of the list.
    ClickRow(1);
    Click(Form2, "Button7");
    EXPECT_EQ(Enabled(), "Button1 Button5 Button6 Edit1 ");
    // Row 1 is now Third, and Button5 deletes it. Second with port 22 and First remain, with no
    // row selected.
    ClickRow(1);
    Click(Form2, "Button5");
    EXPECT_EQ(Enabled(), "Button1 ");
    EXPECT_EQ(TextOf(Form2, "Edit1"), "");
    Click(Form2, "Button1");

    StoredConnection changed = Second;
    changed.Port = "22";
    EXPECT_THAT(LoadConnections(), ElementsAre(changed, First));
    EXPECT_THAT(Requests, IsEmpty());
    // Editing must leave the settings alone as well, including the index of the current
    // connection.
    EXPECT_THAT(StoredValues(), IsEmpty());

    const int heightWithEditor = Form2.height();
    Form2.open();
    EXPECT_EQ(Form2.windowTitle(), "Build Connection");
    EXPECT_LT(Form2.height(), heightWithEditor);
}

TEST_F(ConnectionsManager, PlaceholderNeverBecomesPartOfAPassword)
{
    auto& field = Find<QLineEdit>(Form2, "Edit4");
    QApplication::clipboard()->setText("**pasted*");
    // Each key is the password expected after its edit. Moving the cursor keeps "secret"; the
    // first real change drops the whole placeholder, even from its middle, while typed or pasted
    // stars count as password. Undo does not bring the placeholder back, and one Backspace leaves
    // an empty password.
    const std::map<std::string, std::function<void()>> edits = {
        {"secret", [&] { QTest::keyClick(&field, Qt::Key_Left); }},
        {"new", [&] { QTest::keyClicks(&field, "new"); }},
        {"*a*", [&] { field.setCursorPosition(5), QTest::keyClicks(&field, "*a*"); }},
        {"**pasted*", [&] { field.home(false), field.paste(); }},
        {"x", [&] { QTest::keyClicks(&field, "x"), field.undo(); }},
        {"", [&] { QTest::keyClick(&field, Qt::Key_Backspace); }},
    };
    for (const auto& [password, edit] : edits) {
        // Each round saves a changed password, so the original has to be put back first.
        SaveConnections({First});
        OpenForEditing();
        ClickRow(0);
        // Shows 26 stars for the six letters of "secret", so the field does not give away the
        // length.
        EXPECT_EQ(field.displayText(), QString(26, '*'));
        edit();
        Click(Form2, "Button1");
        EXPECT_EQ(Scrambler.Decode(LoadConnections().at(0).ScrambledPassword), password);
    }
}

TEST_F(ConnectionsManager, CancelOffersToSaveOnceTheEditorWasOpened)
{
    Settings.Push("CurrentConnection", "0");
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        Form2.open();
        EXPECT_EQ(TextOf(Form2, "Edit1"), "First");
        Click(Form2, "Button3");
        // Deletes First and then hides the editor. The question must still come, as it depends on
        // the editor having been opened and not on its being visible.
        Click(Form2, "Button5");
        Click(Form2, "Button3");
        User.Answers("Do you want to save changes?", answer);
        Press(Form2, Qt::Key_Escape);
        EXPECT_FALSE(Form2.isVisible());
    }
    // After No the stored list was unchanged, which is why the second round found First again;
    // after Yes it has gone.
    EXPECT_THAT(LoadConnections(), ElementsAre(Second, Third));

    // The editor stays closed this time, so cancelling asks nothing, yet the chosen view style is
    // stored.
    Form2.open();
    Click(Form2, "CheckBox1");
    Click(Form2, "Button2");
    EXPECT_EQ(Settings.Pop("ConListStyle"), "1");
    EXPECT_THAT(Requests, IsEmpty());
}

TEST_F(ConnectionsManager, RestoresTheLastConnectionOnlyIfItExists)
{
    // Valid indexes run from 0 to 2. The value 3 is one past the end, and 4294967296 is 2 to the
    // power of 32, which would turn into 0 if cut to 32 bits. Each of them shows the window for a
    // choice instead of connecting.
    for (const char* index : {"", "x", "-1", "3", "4294967296"}) {
        Settings.Push("CurrentConnection", index);
        Form2.RestoreLastConnection();
        EXPECT_TRUE(Form2.isVisible()) << index;
        Form2.close();
    }
    Settings.Push("CurrentConnection", "2");
    Form2.RestoreLastConnection();
    EXPECT_THAT(Requests, ElementsAre(Third));
}

TEST_F(ConnectionsManager, FailedSaveKeepsTheWindowAndItsList)
{
    Form2.open();
    // Broken after opening, so the list is loaded and the failure comes with the save that a pick
    // entails.
    BreakSettingsFile();
    User.Answers("Tessaro.conf");
    ClickRow(0);
    ASSERT_TRUE(User.WaitUntilDone());
    EXPECT_TRUE(Form2.isVisible());
    EXPECT_EQ(View().model()->rowCount(), 3);
    EXPECT_THAT(Requests, IsEmpty());

    // Failing to store the view style is reported too, but unlike the failed pick it does not keep
    // the window open.
    User.Answers("ConListStyle");
    Click(Form2, "Button2");
    EXPECT_FALSE(Form2.isVisible());
    EXPECT_TRUE(User.WaitUntilDone());
}

TEST_F(ConnectionsManager, ExportsTheListAndImportsBehindIt)
{
    const TempFolder folder;
    Lang.SetGerman(true);
    OpenForEditing();
    ClickRow(0);
    // Removes First from the dialog's list, so the export shows whether it writes Second and Third
    // from the dialog or the three stored ones.
    Click(Form2, "Button5");
    User.Chooses(folder / "list");
    Click(Form2, "Export");
    const std::string file = FileContent(folder / "list.con");
    EXPECT_THAT(file, StartsWith("Kalvaro Tessaro 1.31 - VERBINDUNGSDATEI\r\n"));

    User.CancelsFileBox();
    Click(Form2, "Import");
    User.Chooses(folder / "list.con");
    Click(Form2, "Import");
    // Ten bytes less damage the last connection, Third. The import reports the error but keeps
    // Second, which it had read before.
    PutFile(folder / "cut.con", file.substr(0, file.size() - 10));
    User.Chooses(folder / "cut.con").Answers("Beim Importieren der Verbindungsdatei");
    Click(Form2, "Import");
    ASSERT_TRUE(User.WaitUntilDone());

    EXPECT_THAT(LoadConnections(), ElementsAre(First, Second, Third));
    Click(Form2, "Button1");
    // The edited list, then the whole file, then the one connection from the cut file.
    EXPECT_THAT(LoadConnections(), ElementsAre(Second, Third, Second, Third, Second));
}

} // namespace
