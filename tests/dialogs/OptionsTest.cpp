/*
 * Checks Form4, the options dialog, from the stored text of each setting to the value that the
 * rest of the program reads from it. The fixture finds a control by turning pages until it is
 * visible, so the dialog has to be open before Tick or Fill. Ok writes the settings, and a second
 * TForm4 on the same store then plays the restarted program. Shortcut boxes work differently: a
 * click creates or deletes a desktop file at once, and whether the file exists decides how the box
 * is shown. Undeletable protects such a file so that failed deletions can be provoked.
 */
#include "platform/Shell.h"
#include "tests/dialogs/DialogTest.h"

#include <QApplication>

#include <filesystem>

#include <unistd.h>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Key;
using testing::Pair;
using testing::StartsWith;

namespace {

class OptionsDialog : public DialogTest
{
protected:
    /// Goes to the page that holds the control.
    template <class Control>
    Control& Reach(const QString& name)
    {
        // Turns the pages in order until the control shows, without a click if it is visible
        // already. With the dialog closed, the loop would run out and return a hidden control.
        auto& control = Find<Control>(Form4, name);
        for (int page = 0; page < PageCount && !control.isVisible(); ++page)
            ClickPage(Form4, page);
        return control;
    }

    void Tick(const QString& name) { Click(Reach<QAbstractButton>(name)); }
    void Fill(const QString& name, const QString& text) { Type(Reach<QLineEdit>(name), text); }
    void Ok() { Click(Form4, "SpeedButton1"); }

    std::string PutProgram(const std::string& name)
    {
        PutFile(Programs / name, "");
        // A new file is normally not executable, so the empty file is given the rights of a
        // program.
        std::filesystem::permissions(Programs / name, std::filesystem::perms::owner_all);
        return Programs / name;
    }

    /// In the language of the moment.
    std::map<QString, std::string> ShortcutFiles() const
    {
        // Four of the entries share one name in both languages; the send-to entry is the one whose
        // name is translated. The keys are the check boxes that control the files.
        const std::string entry = "Kalvaro Tessaro.desktop";
        const std::string sendTo = Lang.IsGerman() ? "Tessaro Warteschlange.desktop" : "Tessaro Queue.desktop";
        return {{"CheckBox9", TKReg::GetDirSendTo() + sendTo},
                {"CheckBox11", TKReg::GetDirDesktop() + entry},
                {"CheckBox12", TKReg::GetDirStartMenu() + entry},
                {"CheckBox13", TKReg::GetDirStartup() + entry},
                {"CheckBox14", TKReg::GetDirQuickLaunch() + entry}};
    }

    /// The texts of the message boxes on screen, once the events of the moment have run.
    static std::vector<std::string> BoxesOnScreen()
    {
        // Gives boxes that are still queued the chance to appear, so an empty result means more
        // than "not yet".
        QApplication::processEvents();
        std::vector<std::string> texts;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (const auto* box = qobject_cast<const QMessageBox*>(window); box && box->isVisible())
                texts.push_back(box->text().toStdString());
        }
        return texts;
    }

    /// Every shortcut below the home folder.
    static std::vector<std::string> Entries()
    {
        // The order of a directory walk is not fixed, so tests compare this list directly while it
        // has at most one entry, and otherwise go through a map.
        std::vector<std::string> paths;
        for (const auto& file : std::filesystem::recursive_directory_iterator(HomeFolder())) {
            if (file.path().extension() == ".desktop")
                paths.push_back(file.path());
        }
        return paths;
    }

    TempFolder Programs;
};

/// Keeps a file from being deleted while it lives: by a read-only folder, and for root by the immutable flag.
class Undeletable
{
public:
    explicit Undeletable(const std::string& path) : Folder(std::filesystem::path(path).parent_path()), File(path)
    {
        // Deleting a file needs write access to its folder and not to the file itself, so the
        // folder is the one that becomes read-only.
        std::filesystem::permissions(Folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // Root passes over folder rights, so the flag has to do the work there. Not every file
        // system supports it, hence the stored result.
        Immutable = SetImmutable(File, true);
    }

    ~Undeletable()
    {
        // The flag and the folder rights are taken back here, as otherwise the temporary home
        // folder could not be cleared away.
        if (Immutable)
            SetImmutable(File, false);
        std::filesystem::permissions(Folder, std::filesystem::perms::owner_all);
    }

    // A copy would lift the protection when the first of the two objects is destroyed.
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;

    // The folder rights are enough for a normal user; root needs the flag to have worked. Tests
    // skip themselves when this is false.
    bool Holds() const { return Immutable || geteuid() != 0; }

private:
    std::string Folder;
    std::string File;
    bool Immutable = false;
};

TEST_F(OptionsDialog, FirstRunHasTheDefaults)
{
    Form4.open();
    // Read before Ok has stored anything, so these answers come from the built-in defaults.
    EXPECT_EQ(Form4.ProxyServer(), std::nullopt);
    EXPECT_FALSE(Form4.Socks());
    EXPECT_EQ(Form4.AutoSelectSeconds(), std::nullopt);
    EXPECT_EQ(Form4.ForcedFileAction(), std::nullopt);
    EXPECT_EQ(Form4.PreselectedDirAction(), std::nullopt);
    Ok();
    // Compared as a whole, so an extra name in the store fails as well. The keep-alive switch is
    // there, but its interval is not stored.
    const TRegistry::Values defaults = {{"proxy", "0"},
                                        {"proxyserver", ""},
                                        {"socks", "0"},
                                        {"server", ""},
                                        {"port", ""},
                                        {"username", ""},
                                        {"pwd", ""},
                                        {"timeout", "10"},
                                        {"reconnectxtimes", "5"},
                                        {"reconnect", "xtimes"},
                                        {"keepalive", "0"},
                                        {"ondirexists", "0"},
                                        {"onfileexists", "0"},
                                        {"autoselect", "0"},
                                        {"autoselecttime", "15"},
                                        {"autoondirexists", "0"},
                                        {"autoonfileexists", "0"},
                                        {"smartdwl", "1"},
                                        {"dialogonstart", "0"},
                                        {"cononstart", "0"},
                                        {"queueonstart", "0"},
                                        {"editor", ""},
                                        {"htmleditor", ""},
                                        {"editall", "0"},
                                        {"ForceUpl", "0"},
                                        {"ForceDwl", "0"}};
    EXPECT_EQ(StoredValues(), defaults);
}

TEST_F(OptionsDialog, EachButtonIsStoredUnderItsNameAndFoundAfterARestart)
{
    using F = FileAction;
    using D = DirAction;
    struct Case {
        const char* Button;
        const char* Name;
        const char* Stored;
        // A plain function pointer is enough because the lambdas capture nothing. It reads through
        // Options, so the same check serves the open dialog and the restarted one.
        bool (*Holds)(const Options&);
    };
    // clang-format off
    const Case cases[] = {
        {"CheckBox6", "dialogonstart", "1", [](auto& o) { return o.ShowConnectionsOnStart(); }},
        {"CheckBox7", "cononstart", "1", [](auto& o) { return o.ConnectOnStart() && !o.ShowConnectionsOnStart(); }},
        {"CheckBox6", "cononstart", "0", [](auto& o) { return !o.ConnectOnStart(); }},
        {"CheckBox8", "queueonstart", "1", [](auto& o) { return o.LoadQueueOnStart(); }},
        {"RadioButton8", "reconnect", "loop", [](auto& o) { return o.ReconnectAttempts() == o.UnlimitedReconnects; }},
        {"RadioButton9", "reconnect", "xtimes", [](auto& o) { return o.ReconnectAttempts() == 5; }},
        {"CheckBox1", "keepalive", "1", [](auto& o) { return o.KeepAlive(); }},
        {"CheckBox5", "proxy", "1", [](auto& o) { return o.ProxyServer().has_value(); }},
        {"CheckBox2", "socks", "1", [](auto& o) { return o.Socks().has_value(); }},
        {"RadioButton17", "onfileexists", "1", [](auto& o) { return o.ForcedFileAction() == F::Skip; }},
        {"RadioButton2", "onfileexists", "2", [](auto& o) { return o.ForcedFileAction() == F::Overwrite; }},
        {"RadioButton3", "onfileexists", "3", [](auto& o) { return o.ForcedFileAction() == F::Append; }},
        {"RadioButton4", "onfileexists", "4",
         [](auto& o) { return o.ForcedFileAction() == F::OverwriteIfSizeDiffers; }},
        {"RadioButton6", "ondirexists", "1", [](auto& o) { return o.ForcedDirAction() == D::Use; }},
        {"RadioButton7", "ondirexists", "2", [](auto& o) { return o.ForcedDirAction() == D::Skip; }},
        {"CheckBox15", "ForceUpl", "1", [](auto& o) { return o.LowerCaseOnUpload(); }},
        {"CheckBox16", "ForceDwl", "1", [](auto& o) { return o.LowerCaseOnDownload(); }},
        {"CheckBox4", "smartdwl", "0", [](auto& o) { return !o.ResumeAfterReconnect(); }},
        {"CheckBox3", "autoselect", "1", [](auto& o) { return o.AutoSelectSeconds() == 15; }},
        {"RadioButton18", "autoonfileexists", "1", [](auto& o) { return o.PreselectedFileAction() == F::Skip; }},
        {"RadioButton11", "autoonfileexists", "2", [](auto& o) { return o.PreselectedFileAction() == F::Overwrite; }},
        {"RadioButton12", "autoonfileexists", "3", [](auto& o) { return o.PreselectedFileAction() == F::Append; }},
        {"RadioButton13", "autoonfileexists", "4",
         [](auto& o) { return o.PreselectedFileAction() == F::OverwriteIfSizeDiffers; }},
        {"RadioButton15", "autoondirexists", "1", [](auto& o) { return o.PreselectedDirAction() == D::Use; }},
        {"RadioButton16", "autoondirexists", "2", [](auto& o) { return o.PreselectedDirAction() == D::Skip; }},
        {"CheckBox10", "editall", "1", [](auto& o) { return o.TextEditorForAllTypes(); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button);
        Form4.open();
        // The rows build on one another, since the store is kept between them. This check makes
        // sure that the click is what brings the state about: "xtimes" is the default, for
        // example, so its row has to come after the one for "loop". CheckBox6 and CheckBox7 switch
        // each other off, which their three rows follow step by step. The autoselect choices come
        // after CheckBox3, as they are locked without it.
        EXPECT_FALSE(c.Holds(Form4));
        Tick(c.Button);
        Ok();
        EXPECT_EQ(Settings.Pop(c.Name), c.Stored);
        // Sees nothing but the store, so the check holds only if Ok wrote the value and loading
        // understood it.
        TForm4 restarted(Lang, Settings, Scrambler, Help);
        restarted.LoadSettings();
        EXPECT_TRUE(c.Holds(restarted));
    }
}

TEST_F(OptionsDialog, FieldsAreFoundAfterARestartExceptTheKeepAliveInterval)
{
    // The blank in the name checks that the path is taken as a whole.
    const std::string editor = PutProgram("my editor");
    Form4.open();
    // These boxes unlock the fields that are filled in next. Edit7 needs none, because a limited
    // number of reconnects is the default.
    for (const char* box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox5"})
        Tick(box);
    const std::map<QString, QString> typed = {
        {"Edit1", "31"},    {"Edit7", "32"},   {"Edit9", "33"},   {"Edit6", "34"},     {"Edit8", "proxy"},
        {"Edit2", "socks"}, {"Edit3", "1080"}, {"Edit4", "jörg"}, {"Edit5", "secret"}, {"Edit11", "/bin/html"}};
    for (const auto& [name, text] : typed)
        Fill(name, text);
    // The choice has to be scripted before the button opens the file box.
    User.Chooses(editor);
    Tick("SpeedButton3");
    Ok();
    Form4.LoadSettings();
    // The interval lives in the dialog: it outlasts a reload in the same object, while a new
    // object starts with 60 again.
    EXPECT_EQ(Form4.KeepAliveSeconds(), 33);
    EXPECT_THAT(StoredValues(), IsSupersetOf(TRegistry::Values{{"timeout", "31"},
                                                               {"reconnectxtimes", "32"},
                                                               {"autoselecttime", "34"},
                                                               {"proxyserver", "proxy"},
                                                               {"server", "socks"},
                                                               {"port", "1080"},
                                                               {"username", "jörg"},
                                                               {"pwd", Scrambler.Encode("secret")},
                                                               {"editor", editor},
                                                               {"htmleditor", "/bin/html"}}));

    TForm4 restarted(Lang, Settings, Scrambler, Help);
    restarted.LoadSettings();
    EXPECT_EQ(restarted.TimeoutSeconds(), 31);
    EXPECT_EQ(restarted.ReconnectAttempts(), 32);
    EXPECT_EQ(restarted.KeepAliveSeconds(), 60);
    EXPECT_EQ(restarted.AutoSelectSeconds(), 34);
    EXPECT_EQ(restarted.ProxyServer(), "proxy");
    // The password went into the store scrambled and has to come back in plain form.
    EXPECT_THAT(restarted.Socks().value(), testing::FieldsAre("socks", "1080", "jörg", "secret"));
    EXPECT_EQ(restarted.TextEditor(), editor);
    EXPECT_EQ(restarted.HtmlEditor(), "/bin/html");
}

TEST_F(OptionsDialog, SwitchesUnlockTheirFields)
{
    const std::vector<std::pair<QString, QStringList>> switches = {{"CheckBox1", {"Edit9"}},
                                                                   {"CheckBox2", {"Edit2", "Edit3", "Edit4", "Edit5"}},
                                                                   {"CheckBox5", {"Edit8"}},
                                                                   {"CheckBox3", {"Edit6"}},
                                                                   {"RadioButton9", {"Edit7"}}};
    // RadioButton9 is chosen by default, which would leave Edit7 unlocked from the start. The
    // stored "loop" gives it the same locked beginning as the others.
    Settings.Push("reconnect", "loop");
    Form4.open();
    EXPECT_FALSE(Find(Form4, "RadioButton18").isEnabled() || Find(Form4, "RadioButton14").isEnabled());
    for (const auto& [button, fields] : switches) {
        // A locked field is read-only and not disabled, so isEnabled would not tell the two states
        // apart.
        const auto isLocked = [&](const QString& field) { return Find<QLineEdit>(Form4, field).isReadOnly(); };
        EXPECT_TRUE(std::ranges::all_of(fields, isLocked)) << button.toStdString();
        Tick(button);
        EXPECT_TRUE(std::ranges::none_of(fields, isLocked)) << button.toStdString();
    }
}

TEST_F(OptionsDialog, OddStoredValuesAreRepairedOrKeptByteForByte)
{
    // Loaded once so that the dialog holds a checked proxy box. The later "yes" is neither "0" nor
    // "1" and leaves the box as it was, so Ok stores "1" although the default is "0".
    Settings.Push("proxy", "1");
    Form4.LoadSettings();
    // These values survive Ok as they are: a number with a stray letter, a path with a Latin-1
    // byte and a password whose text is not UTF-8.
    const TRegistry::Values kept = {
        {"autoselecttime", "7x"}, {"editor", "/opt/\xE4/edit"}, {"pwd", Scrambler.Encode("p\xE4ss")}};
    Settings.PushAll(kept);
    // The comparison is strict: "LOOP" in capitals, "01" and the action 5, one above the highest,
    // all fall back to the defaults. Of the two start switches, which exclude each other,
    // cononstart wins.
    Settings.PushAll({{"proxy", "yes"},
                      {"smartdwl", "no"},
                      {"keepalive", "2"},
                      {"timeout", "0"},
                      {"reconnectxtimes", "-1"},
                      {"reconnect", "LOOP"},
                      {"onfileexists", "5"},
                      {"ondirexists", "01"},
                      {"dialogonstart", "1"},
                      {"cononstart", "1"}});
    Form4.open();
    Ok();
    EXPECT_THAT(StoredValues(), IsSupersetOf(kept));
    EXPECT_THAT(StoredValues(), IsSupersetOf(TRegistry::Values{{"proxy", "1"},
                                                               {"smartdwl", "1"},
                                                               {"keepalive", "0"},
                                                               {"timeout", "10"},
                                                               {"reconnectxtimes", "5"},
                                                               {"reconnect", "xtimes"},
                                                               {"onfileexists", "0"},
                                                               {"ondirexists", "0"},
                                                               {"dialogonstart", "0"},
                                                               {"cononstart", "1"}}));
}

TEST_F(OptionsDialog, UnusableNumbersCountAsTheDefault)
{
    struct Case {
        const char* Text;
        int Timeout, KeepAlive, Reconnects, CountDown;
    };
    // The most seconds whose milliseconds still fit an int: 2,147,483,647 / 1000 gives 2,147,483.
    const int largest = std::numeric_limits<int>::max() / 1000;
    Settings.PushAll({{"keepalive", "1"}, {"autoselect", "1"}, {"timeout", "20"}});
    Form4.open();
    // Zero is a usable number of reconnects and a usable count-down, but the timeout and the
    // keep-alive interval fall back to 10 and 60. Text that is not a plain number gives the
    // default in all four, and a number that is too large is cut to the limit.
    for (const Case& c : {Case{"00", 10, 60, 0, 0},
                          {"7x", 10, 60, 5, 15},
                          {"", 10, 60, 5, 15},
                          {"99999999999", largest, largest, largest, largest},
                          {"-1", 10, 60, 5, 15}}) {
        SCOPED_TRACE(c.Text);
        for (const char* field : {"Edit1", "Edit9", "Edit7", "Edit6"})
            Fill(field, c.Text);
        EXPECT_EQ(Form4.TimeoutSeconds(), c.Timeout);
        EXPECT_EQ(Form4.KeepAliveSeconds(), c.KeepAlive);
        EXPECT_EQ(Form4.ReconnectAttempts(), c.Reconnects);
        EXPECT_EQ(Form4.AutoSelectSeconds(), c.CountDown);
    }
    Ok();
    // The last text typed was "-1". Ok does not store it and leaves the 20 from before in place,
    // although the dialog had answered with the default 10.
    EXPECT_EQ(Settings.Pop("timeout"), "20");
}

TEST_F(OptionsDialog, CancelStoresNothingAndTheNextShowForgetsTheEdits)
{
    Settings.Push("editor", PutProgram("editor"));
    const TRegistry::Values before = StoredValues();
    Form4.open();
    Tick("CheckBox15");
    // Cancelling the file box empties the editor field, as the check of TextEditor below shows.
    User.CancelsFileBox();
    Tick("SpeedButton3");
    Click(Form4, "SpeedButton2");
    // The file box starts in the folder of the editor entered so far.
    EXPECT_EQ(User.Seen.at(0).Text.toStdString(), Programs.Path());
    EXPECT_EQ(StoredValues(), before);
    // Cancel closes the dialog without undoing the edits in it. They count until the next open()
    // loads the store again.
    EXPECT_TRUE(Form4.LowerCaseOnUpload());
    EXPECT_EQ(Form4.TextEditor(), "");

    Form4.open();
    EXPECT_FALSE(Form4.LowerCaseOnUpload());
    EXPECT_EQ(Form4.TextEditor(), Programs / "editor");
    // The dialog also starts on its first page again, although CheckBox15 and SpeedButton3 were
    // reached by turning pages.
    EXPECT_TRUE(Find(Form4, "Panel4").isVisible());
}

TEST_F(OptionsDialog, OkOffersToDisconnectAndStaysOpenWhenItCannotStore)
{
    std::vector<std::string> storedAtDisconnect;
    Form4.IsConnected = [] { return true; };
    // Notes what the store holds at the moment of the signal. Finding "22" there proves that the
    // settings are written before the connection is given up.
    QObject::connect(&Form4, &TForm4::DisconnectRequested,
                     [&] { storedAtDisconnect.push_back(Settings.Pop("timeout")); });
    for (const auto& [answer, timeout] : {std::pair{QMessageBox::No, "21"}, {QMessageBox::Yes, "22"}}) {
        Form4.open();
        Fill("Edit1", timeout);
        User.Answers("close the current Connection?", answer);
        Ok();
        EXPECT_FALSE(Form4.isVisible());
        // The settings are stored with either answer; the question is just about the connection.
        EXPECT_EQ(Settings.Pop("timeout"), timeout);
    }
    EXPECT_THAT(storedAtDisconnect, ElementsAre("22"));

    // From here on Ok cannot write. The dialog reports the file, stays open and sends no further
    // request to disconnect, so the list still has one entry.
    BreakSettingsFile();
    Form4.open();
    User.Answers("Tessaro.conf");
    Ok();
    ASSERT_TRUE(User.WaitUntilDone());
    EXPECT_TRUE(Form4.isVisible());
    EXPECT_THAT(storedAtDisconnect, ElementsAre("22"));
}

TEST_F(OptionsDialog, ClicksAndCharacterKeysTurnThePageButArrowKeysDoNot)
{
    Form4.open();
    for (int page = 0; page < PageCount; ++page) {
        ClickPage(Form4, page);
        // Page 0 belongs to Panel4, page 8 to Panel12.
        EXPECT_TRUE(Find(Form4, QString("Panel%1").arg(page + 4)).isVisible()) << page;
    }
    // Pages are counted through the whole tree, so index 5 means the same node with this branch
    // closed.
    PageNode(Form4, 1).setExpanded(false);
    ClickPage(Form4, 5);
    EXPECT_EQ(TextOf(Form4, "Label9"), "Smart Up-/Download");

    // The arrow key moves the mark in the tree but leaves the page. Return then turns to the
    // marked node.
    Press(Form4, Qt::Key_Down);
    EXPECT_EQ(TextOf(Form4, "Label9"), "Smart Up-/Download");
    Press(Form4, Qt::Key_Return);
    EXPECT_EQ(TextOf(Form4, "Label9"), "Autoselect");
    Press(Form4, Qt::Key_H);
    EXPECT_THAT(TextOf(Form4, "Label2"), StartsWith("Here you set the Editor(s)"));
    // Escape, which closes other dialogs, must leave this one open.
    Press(Form4, Qt::Key_Escape);
    EXPECT_TRUE(Form4.isVisible());
}

TEST_F(OptionsDialog, ShortcutBoxesCreateAndRemoveTheirFilesAtOnce)
{
    Form4.open();
    for (const auto& [box, file] : ShortcutFiles()) {
        Tick(box);
        // The file is there without any Ok, and it is the only shortcut below the home folder.
        ASSERT_THAT(Entries(), ElementsAre(file));
        EXPECT_THAT(FileContent(file), HasSubstr(ExecutablePath()));
        // Nothing about the box is saved with Ok here, so the new dialog can know it only from the
        // file.
        TForm4 restarted(Lang, Settings, Scrambler, Help);
        restarted.LoadSettings();
        EXPECT_TRUE(IsChecked(restarted, box));
        Tick(box);
        // Leaves the home folder without shortcuts, so the next round can again expect exactly
        // one.
        EXPECT_THAT(Entries(), IsEmpty());
    }
}

TEST_F(OptionsDialog, AShortcutThatCannotBeWrittenLeavesItsBoxUncheckedAndSaysWhyInTheUsersLanguage)
{
    // A file where the folder must be stops root too.
    PutFile(HomeFolder() + "Desktop", "");
    std::string quickLaunch = TKReg::GetDirQuickLaunch();
    // Drops the slash at the end so that the path can name a file, which then blocks the folder.
    quickLaunch.pop_back();
    PutFile(quickLaunch, "");
    for (const auto& [german, lead] :
         {std::pair{false, "Cannot create the shortcut \"Kalvaro Tessaro\".\n\n\""},
          {true, "Die Verknüpfung \"Kalvaro Tessaro\" kann nicht angelegt werden.\n\n\""}}) {
        SCOPED_TRACE(german);
        Lang.SetGerman(german);
        // Seen collects the boxes of the whole test, and the checks below count and index those of
        // one language.
        User.Seen.clear();
        Form4.open();
        for (const char* box : {"CheckBox11", "CheckBox14"}) {
            User.Answers("Kalvaro Tessaro");
            Tick(box);
            // The box follows the file and not the click: with nothing written, it goes back to
            // unchecked.
            EXPECT_FALSE(IsChecked(Form4, box)) << box;
            ASSERT_TRUE(User.WaitUntilDone());
        }
        Form4.close();
        ASSERT_EQ(User.Seen.size(), 2u);
        // The system's own reason follows the path.
        EXPECT_THAT(User.Seen[0].Text.toStdString(), StartsWith(lead + HomeFolder() + "Desktop/\": "));
        EXPECT_THAT(User.Seen[1].Text.toStdString(), StartsWith(lead + quickLaunch));
    }
    EXPECT_THAT(Entries(), IsEmpty());
}

TEST_F(OptionsDialog, ShowingTheShortcutsWritesNoneAndSaysNothingOnlyTheUsersClickDoes)
{
    Lang.SetGerman(true);
    // Taken while the language is German, so the send-to entry has its German name.
    const std::map<QString, std::string> files = ShortcutFiles();
    for (const auto& [box, file] : files)
        PutFile(file, "of the user's own making\n");
    const std::string desktop = files.at("CheckBox11");
    // Protects the desktop entry alone; the other folders stay writable, as the language switch
    // further down needs.
    const Undeletable kept(desktop);
    if (!kept.Holds())
        GTEST_SKIP() << "This file system lets root change every file";
    // Maps each shortcut to its content, so that a file written anew, added or removed shows up in
    // one comparison.
    const auto contents = [] {
        std::map<std::string, std::string> all;
        for (const std::string& file : Entries())
            all[file] = FileContent(file);
        return all;
    };
    const auto before = contents();

    // At start, and each time the dialog opens and closes.
    Form4.LoadSettings();
    Form4.open();
    // The files hold foreign text, yet the boxes are checked: it is enough that a file of that
    // name exists.
    for (const auto& [box, file] : files)
        EXPECT_TRUE(IsChecked(Form4, box)) << box.toStdString();
    Ok();
    Form4.open();
    Click(Form4, "SpeedButton2");
    Form4.open();
    // Loading, opening, Ok and Cancel have set the boxes several times by now. None of this may
    // act like a click, which would try to create or delete files.
    EXPECT_THAT(BoxesOnScreen(), IsEmpty());
    EXPECT_EQ(contents(), before);

    User.Answers("Kalvaro Tessaro");
    Tick("CheckBox11");
    ASSERT_TRUE(User.WaitUntilDone());
    // The file could not be deleted, so the box returns to checked.
    EXPECT_TRUE(IsChecked(Form4, "CheckBox11"));
    EXPECT_THAT(User.Seen.at(0).Text.toStdString(),
                StartsWith("Die Verknüpfung \"Kalvaro Tessaro\" kann nicht gelöscht werden.\n\n\"" + desktop + "\": "));
    Form4.close();

    // The language moves the send-to entry alone.
    Form4.SwitchLanguage([&] { Lang.SetGerman(false); });
    EXPECT_THAT(BoxesOnScreen(), IsEmpty());
    auto expected = before;
    // The German send-to entry has to go. Its English successor is written afresh with the path of
    // the program, so it is checked apart and then taken out of the comparison.
    expected.erase(files.at("CheckBox9"));
    auto after = contents();
    EXPECT_THAT(after, Contains(Pair(TKReg::GetDirSendTo() + "Tessaro Queue.desktop", HasSubstr(ExecutablePath()))));
    after.erase(TKReg::GetDirSendTo() + "Tessaro Queue.desktop");
    EXPECT_EQ(after, expected);
}

TEST_F(OptionsDialog, AShortcutThatCannotBeDeletedKeepsItsBoxCheckedAndSaysWhy)
{
    Form4.open();
    // The first click creates the entry while its folder is still writable, so the protection has
    // to come after it.
    Tick("CheckBox12");
    const std::string file = TKReg::GetDirStartMenu() + "Kalvaro Tessaro.desktop";
    ASSERT_THAT(Entries(), ElementsAre(file));
    const Undeletable kept(file);
    if (!kept.Holds())
        GTEST_SKIP() << "This file system lets root delete every file";
    User.Answers("Cannot delete");
    // The second click asks for the deletion, which fails, and the script has the answer to the
    // message ready.
    Tick("CheckBox12");
    EXPECT_TRUE(IsChecked(Form4, "CheckBox12"));
    ASSERT_TRUE(User.WaitUntilDone());
    EXPECT_THAT(User.Seen.at(0).Text.toStdString(), HasSubstr(file));
    EXPECT_THAT(Entries(), ElementsAre(file));
}

TEST_F(OptionsDialog, LanguageSwitchRenamesTheSendToEntryButCreatesNone)
{
    // The language changes inside the call, which lets Form4 handle its send-to entry around the
    // change. No entry exists yet, so none may appear.
    Form4.SwitchLanguage([&] { Lang.SetGerman(true); });
    Form4.open();
    EXPECT_FALSE(IsChecked(Form4, "CheckBox9"));
    Tick("CheckBox9");
    Form4.close();
    // A single key shows that the folder holds the German name and no English one beside it.
    EXPECT_THAT(TreeContent(TKReg::GetDirSendTo()), ElementsAre(Key("Tessaro Warteschlange.desktop")));

    // Now there is an entry, and it has to follow the language: the old name disappears, the new
    // one takes its place and the box stays checked.
    Form4.SwitchLanguage([&] { Lang.SetGerman(false); });
    Form4.open();
    EXPECT_TRUE(IsChecked(Form4, "CheckBox9"));
    EXPECT_THAT(TreeContent(TKReg::GetDirSendTo()), ElementsAre(Key("Tessaro Queue.desktop")));
}

} // namespace
