#include "app/Unit1.h"

#include "app/Dialogs.h"
#include "app/WindowLayout.h"
#include "components/KReg.h"
#include "core/LocalFiles.h"
#include "core/Session.h"
#include "core/SettingsFile.h"
#include "core/Texts.h"
#include "platform/Shell.h"
#include "platform/gui/FileBoxes.h"

#include <QScopeGuard>

namespace {

constexpr int RichTextFilter = 1;

} // namespace

void TForm1::Programmoptionen1Click()
{
    if (Link.State.OperationRuns())
        Link.Logbook.AddLog("$ Cannot process command, still buisy");
    else
        Forms.Form4.open();
}

void TForm1::Einstellungenexportieren1Click()
{
    const auto choice = SaveFileBox(
        this, {Lang.LangText(Text::ExportSettingsTitle), DataFolder(), Lang.LangText(Text::SettingsFilter), "cfg"});
    if (choice)
        ExportSettings(Settings, choice->Path, ToBytes(Lang.LangText(Text::SettingsFileHeader)));
}

void TForm1::Einstellungenimportieren1Click()
{
    const std::string path = OpenFileBox(
        this, {Lang.LangText(Text::ImportSettingsTitle), DataFolder(), Lang.LangText(Text::SettingsFilter), "cfg"});
    if (path.empty())
        return;
    try {
        ImportSettings(Settings, path);
        Layout->KeepStoredLayout();
    } catch (const std::runtime_error&) {
        Forms.Tell({Lang.LangText(Text::ImportSettingsFailed), BoxIcon::Warning, BoxButtons::Ok});
    }
    Forms.Form4.LoadSettings();
}

void TForm1::Logbuchlschen1Click()
{
    if (Forms.Confirm({Lang.LangText(Text::ClearLogQuestion)}))
        Link.Logbook.Clear();
}

void TForm1::Logbuchspeichern1Click()
{
    // Where the user saved the last one; the first time at home, as the box opens there without a folder.
    const auto choice = SaveFileBox(this, {Lang.LangText(Text::SaveLogTitle), Settings.Pop("LastLogFolder"),
                                           Lang.LangText(Text::LogFilter), "txt"});
    if (!choice)
        return;
    if (choice->FilterIndex == RichTextFilter)
        Link.Logbook.SaveAsRichText(choice->Path);
    else
        Link.Logbook.SaveAsText(choice->Path);
    Settings.Push("LastLogFolder", FolderPart(choice->Path));
}

void TForm1::SwitchLanguage(bool german)
{
    // Also when the choice cannot be stored: the check marks have moved already.
    const auto apply = qScopeGuard([this] { ApplyLanguage(); });
    Forms.Form4.SwitchLanguage([&] { Lang.SetGerman(german); });
}

void TForm1::Kurzhilfe1Click()
{
    Forms.Help.HelpJump(HelpTopic::Indice, this);
}

void TForm1::Lizenzvertrag1Click()
{
    Forms.Help.HelpJump(HelpTopic::Lizenzvertrag, this);
}

void TForm1::ZurKalvaroInternetseite1Click()
{
    TKHTML::CallExternUrl(ToBytes(Lang.LangText(Text::WebAddress)));
}

void TForm1::Feedback1Click()
{
    TKHTML::CallExternUrl(ToBytes(Lang.LangText(Text::MailAddress)));
}

void TForm1::berKalvaroTessaro1Click()
{
    Forms.Form5.SetVersionText(Lang.LangText(Text::VersionLabel) + VersionText);
    Forms.Form5.open();
}
