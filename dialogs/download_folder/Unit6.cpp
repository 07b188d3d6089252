#include "dialogs/download_folder/Unit6.h"

#include "core/LocalFiles.h"
#include "platform/Bytes.h"
#include "platform/gui/Boxes.h"
#include "platform/gui/FileBoxes.h"
#include "platform/gui/Help.h"

#include "ui_Unit6.h"

TForm6::TForm6(const Language& language, HelpViewer& help, QWidget* parent)
    : Dialog(language, parent), Ui(std::make_unique<Ui::Form6>())
{
    Ui->setupUi(this);
    SetUpButton(Ui->BitBtn1, Icon::Ok, [this] { TakeFolder(); });
    SetUpButton(Ui->BitBtn2, Icon::Cancel, [this] { reject(); });
    SetUpButton(Ui->BitBtn3, Icon::Browse, [this] { Browse(); });
    SetUpButton(Ui->BitBtn4, Icon::NewFolder, [this] { CreateFolder(); });
    SetUpButton(Ui->SpeedButton1, Icon::Help, [this, &help] { help.HelpJump(HelpTopic::Dateidownload, this); });
    Keys = {.Enter = Ui->BitBtn1, .Escape = Ui->BitBtn2, .F1 = Ui->SpeedButton1};
}

TForm6::~TForm6() = default;

QString TForm6::LangText(Text text) const
{
    switch (text) {
    case Text::FolderUnusable:
        return Lang.Pick({"Fehler beim Erstellen des Verzeichnisses.\nWählen Sie ein anderes Verzeichnis aus.",
                          "An error occured while creating the Folder\nPlease select another Folder."});
    case Text::BrowseTitle:
        return Lang.Pick({"Wählen Sie den Ordner, in den die Dateien/Verzeichnisse heruntergeladenen werden sollen.",
                          "Select the Folder, where you want to save the downloaded Files and Folders."});
    case Text::NewFolderCaption:
        return Lang.Pick({"Neues Verzeichnis erstellen", "Create Folder"});
    case Text::NewFolderPrompt:
        return Lang.Pick({"Name", "Name"});
    case Text::NewFolderFailed:
        return Lang.Pick({"Beim Erstellen des Verzeichnisses ist ein Fehler aufgetreten",
                          "An error occured while creating the Folder."});
    }
    return {};
}

void TForm6::FormShow()
{
    Cancelled = false;
    ShowFolder(TargetFolder);
    SetGreyed(Ui->Edit1, true);
    ShowPicture(Ui->Image1, Icon::Download);
    SetCaptions({
        {this, {"Dateien / Verzeichnisse herunterladen", "Download Files / Folders"}},
        {Ui->BitBtn1, OkCaption},
        {Ui->BitBtn2, CancelCaption},
        {Ui->SpeedButton1, HelpCaption},
        {Ui->Label1,
         {"Wählen Sie das Verzeichnis, in das die ausgewählten Dateien und Verzeichnisse heruntergeladen werden "
          "sollen.",
          "Select the Folder, where you want to save the downloaded Files and Folders."}},
        {Ui->Label3, {"Gewähltes Verzeichnis :", "Selected Folder :"}},
        {Ui->BitBtn3, {"&Durchsuchen ...", "&Browse ..."}},
        {Ui->BitBtn4, {"&Neues Verzeichnis", "&Create Folder"}},
    });
}

void TForm6::FormShown()
{
    Ui->Edit1->end(false); // a long path shows its end, which names the folder itself
}

void TForm6::done(int result)
{
    Cancelled = result != Accepted;
    Dialog::done(result);
}

void TForm6::ShowFolder(const std::string& folder)
{
    ShownFolder = folder;
    Ui->Edit1->setText(ToDisplay(folder));
    Ui->BitBtn1->setFocus(); // away from the other buttons, so that Enter means OK
}

void TForm6::TakeFolder()
{
    if (!ForceLocalDirectories(ShownFolder)) {
        Tell(LangText(Text::FolderUnusable), BoxIcon::Warning);
        return;
    }
    TargetFolder = ShownFolder;
    accept();
}

void TForm6::Browse()
{
    const std::string chosen = BrowseForFolder(ShownFolder, LangText(Text::BrowseTitle), this);
    if (!chosen.empty())
        ShowFolder(chosen);
    raise();
}

void TForm6::CreateFolder()
{
    const std::string name = InputBox(this, LangText(Text::NewFolderCaption), LangText(Text::NewFolderPrompt), "");
    if (name.empty())
        return;
    const std::string folder = JoinPath(ShownFolder, name);
    if (ForceLocalDirectories(folder))
        ShowFolder(folder);
    else
        Tell(LangText(Text::NewFolderFailed), BoxIcon::Warning);
}
