/*
 * Opens Form2 to Form8 in both languages and checks titles, clipping, help topics and the links of
 * the about box. Visit opens each dialog, hands it to a callback while it is on screen and closes
 * it; the first two tests differ in what that callback collects. The last test works on Form5
 * alone and catches the opened address with a recording program named xdg-open. The dialogs share
 * the language, settings and help viewer of the DialogTest fixture, so one SetGerman call serves
 * them all.
 */
#include "components/KHTML.h"
#include "dialogs/about/Unit5.h"
#include "dialogs/connections/Unit2.h"
#include "dialogs/download_folder/Unit6.h"
#include "dialogs/exists/Unit3.h"
#include "dialogs/information/Unit7.h"
#include "dialogs/password/Unit8.h"
#include "tests/dialogs/DialogTest.h"
#include "tests/support/Processes.h"

#include <QApplication>
#include <QTextBrowser>

#include <set>

using testing::ElementsAre;

namespace {

class AllDialogs : public DialogTest
{
protected:
    AllDialogs()
    {
        // With an empty list, Form2 greets the user with a message box when it opens to connect,
        // and no answer is scripted for that here.
        SaveConnections({StoredConnection()});
        Form7.CountSelection = [] {};
    }

    /// Shows each dialog in each of its modes and on each of its pages.
    void Visit(const std::function<void(QWidget&)>& look)
    {
        // open() does not block, so look runs while the dialog is on screen.
        const auto visit = [&](QDialog& dialog) { dialog.open(), look(dialog), dialog.close(); };
        for (const bool editMode : {false, true}) {
            Form2.EditMode = editMode;
            visit(Form2);
        }
        visit(Form5), visit(Form6), visit(Form7), visit(Form8);
        ExistsRules rules;
        for (const bool folderUpload : {false, true}) {
            // Ask returns once the dialog is closed, so the look is scripted beforehand and has to
            // end with close().
            User.Works("Form3", [&](QWidget& dialog) { look(dialog), dialog.close(); });
            // The flag fills two fields, which gives one question about a file and one about a
            // folder. The 19 digits of the largest size put the size label under the greatest
            // strain.
            Form3.Ask({"name", folderUpload, std::numeric_limits<std::int64_t>::max(), 1, folderUpload}, rules);
        }
        Form4.open();
        for (int page = 0; page < PageCount; ++page) {
            ClickPage(Form4, page);
            look(Form4);
        }
        Form4.close();
    }

    TKHTML Html;
    TForm2 Form2{Lang, Settings, Scrambler, Form4, Help};
    TForm3 Form3{Lang, Form4, Help};
    TForm5 Form5{Lang, Html, Help};
    TForm6 Form6{Lang, Help};
    TForm7 Form7{Lang};
    TForm8 Form8{Lang, Help};
};

TEST_F(AllDialogs, FollowTheLanguageWithNothingClipped)
{
    // The sets merge repeats: the nine pages of Form4 give one title, the two modes of Form2 give
    // two.
    std::map<bool, std::set<std::string>> titles;
    for (const bool german : {false, true}) {
        Lang.SetGerman(german);
        Visit([&](QWidget& dialog) {
            titles[german].insert(dialog.windowTitle().toStdString());
            EXPECT_EQ(ClippedControls(dialog), "") << dialog.windowTitle().toStdString();
        });
    }
    EXPECT_THAT(titles[false],
                testing::UnorderedElementsAre("Build Connection", "Edit Connections", "Kalvaro Tessaro 1.31",
                                              "Settings", "About Kalvaro Tessaro", "Download Files / Folders",
                                              "Folder/File Information", "Enter Password"));
    EXPECT_THAT(titles[true], testing::UnorderedElementsAre(
                                  "Verbindung aufbauen", "Verbindungen bearbeiten", "Kalvaro Tessaro 1.31",
                                  "Programmoptionen", "Über Kalvaro Tessaro", "Dateien / Verzeichnisse herunterladen",
                                  "Ordner/Datei-Informationen", "Passwort eingeben"));
}

TEST_F(AllDialogs, F1OpensTheDialogsOwnTopic)
{
    // Form3 has a topic for each of its two questions, and Form7 is missing from the expected list
    // because F1 opens nothing there.
    std::set<std::string> topics;
    Visit([&](QWidget& dialog) {
        Press(dialog, Qt::Key_F1);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* help = qobject_cast<QTextBrowser*>(window);
            if (help && help->isVisible()) {
                topics.insert((dialog.objectName() + ' ' + help->source().fileName()).toStdString());
                // Left open, this window would be found again and counted for the next dialog.
                help->close();
            }
        }
    });
    EXPECT_THAT(topics,
                ElementsAre("Form2 connections.html", "Form3 download.html", "Form3 upload.html", "Form4 settings.html",
                            "Form5 licence.html", "Form6 download.html", "Form8 connections.html"));
}

TEST_F(AllDialogs, AboutBoxLinksOpenTheWebAddressOfTheLanguage)
{
    const TempFolder programs;
    const RecordingProgram opener(programs / "xdg-open");
    // Copied into a string because setenv may invalidate what getenv returned; the value is put
    // back at the end.
    const std::string path = getenv("PATH");
    setenv("PATH", (programs.Path() + ':' + path).c_str(), 1);
    for (const bool german : {false, true}) {
        Lang.SetGerman(german);
        Form5.open();
        QTest::mouseClick(&Find(Form5, german ? "Label1" : "Label7"), Qt::LeftButton);
        EXPECT_THAT(opener.NextStart(),
                    ElementsAre(testing::_, testing::EndsWith(german ? "example/de/" : "example/en/")));
        Click(Form5, "BitBtn1");
    }
    setenv("PATH", path.c_str(), 1);
}

} // namespace
