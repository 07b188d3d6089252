#include "dialogs/connections/Unit2.h"

#include "components/KReg.h"
#include "core/Options.h"
#include "platform/Bytes.h"
#include "platform/Shell.h"
#include "platform/gui/FileBoxes.h"
#include "platform/gui/Help.h"

#include "ui_Unit2.h"

namespace {

constexpr char ListStyleSetting[] = "ConListStyle";
constexpr char LastUsedSetting[] = "CurrentConnection";
constexpr char FileExtension[] = "con";

} // namespace

TForm2::TForm2(const Language& language, TKReg& settings, TKKeey& scrambler, Options& options, HelpViewer& help,
               QWidget* parent)
    : Dialog(language, parent),
      Ui(std::make_unique<Ui::Form2>()),
      Settings(settings),
      Scrambler(scrambler),
      LiveOptions(options),
      Model(language)
{
    Ui->setupUi(this);
    SetUpList();
    SetUpEditor();
    SetUpButton(Ui->Button1, Icon::Ok, [this] { Button1Click(); });
    SetUpButton(Ui->Button2, Icon::Cancel, [this] { Cancel(); });
    SetUpButton(Ui->SpeedButton1, Icon::Help, [this, &help] { help.HelpJump(HelpTopic::Verbindungen, this); });
    SetUpButton(Ui->Export, Icon::Export, [this] { ExportClick(); });
    SetUpButton(Ui->Import, Icon::Import, [this] { ImportClick(); });
    Keys = {.Escape = Ui->Button2, .F1 = Ui->SpeedButton1};
}

TForm2::~TForm2() = default;

void TForm2::FormShow()
{
    ApplyLanguage();
    Ui->CheckBox1->setChecked(EditMode || Settings.PopCheckBox(ListStyleSetting));
    Ui->CheckBox1->setVisible(!EditMode);
    Ui->Button3->setVisible(!EditMode);
    Ui->Export->setVisible(EditMode);
    Ui->Import->setVisible(EditMode);
    ShowEditor(EditMode);
    AlignButtons();

    Model.SetRows(LoadConnections());
    ShowSelectedRow();
    const std::int64_t lastUsed = ParseNumber(Settings.Pop(LastUsedSetting)).value_or(-1);
    if (lastUsed >= 0 && lastUsed < Model.rowCount())
        SelectRow(static_cast<int>(lastUsed));
    HotTracking = !EditMode && (HotTracking || SelectedRow());
    CurrentView()->setFocus();
}

void TForm2::FormShown()
{
    if (Model.Rows().empty())
        Tell(LangText(EditMode ? Text::NothingToEdit : Text::NothingToPick), BoxIcon::Information);
}

void TForm2::done(int result)
{
    const bool wasPicking = !EditMode;
    EditMode = false;
    ConnectionsModified = false;
    Dialog::done(result);
    if (wasPicking)
        Guarded([this] { Settings.PushCheckBox(ListStyleSetting, Ui->CheckBox1); });
}

void TForm2::RestoreLastConnection()
{
    open();
    Button1Click();
}

void TForm2::Button1Click()
{
    // The first half of a double click may have connected already.
    if (isVisible() && (EditMode || SelectedRow()))
        Guarded([this] { SaveAndConnect(); });
}

void TForm2::SaveAndConnect()
{
    LiveOptions.LoadSettings();
    SaveConnections(Model.Rows());
    if (EditMode) {
        accept();
        return;
    }
    const int row = SelectedRow().value();
    const StoredConnection connection = Model.Rows()[row];
    Settings.Push(LastUsedSetting, std::to_string(row));
    accept();
    emit ConnectRequested(connection);
}

void TForm2::Cancel()
{
    if (ConnectionsModified && Confirm(LangText(Text::SaveQuestion)))
        SaveConnections(Model.Rows());
    reject();
}

void TForm2::ExportClick()
{
    const auto choice =
        SaveFileBox(this, {LangText(Text::ExportTitle), DataFolder(), LangText(Text::FileFilter), FileExtension});
    if (choice)
        WriteConnectionFile(choice->Path, ToBytes(LangText(Text::FileHeader)), Model.Rows());
}

void TForm2::ImportClick()
{
    const std::string path =
        OpenFileBox(this, {LangText(Text::ImportTitle), DataFolder(), LangText(Text::FileFilter), FileExtension});
    if (path.empty())
        return;
    const ConnectionFile file = ReadConnectionFile(path);
    Model.Append(file.Connections);
    EnableCommands();
    if (!file.Intact)
        Tell(LangText(Text::ImportFailed), BoxIcon::Warning);
    LiveOptions.LoadSettings();
}
