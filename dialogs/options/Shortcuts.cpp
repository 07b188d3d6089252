// The shortcut boxes of the options dialog. They act at once, and their state is whether the file exists.

#include "dialogs/options/Unit4.h"

#include "components/KReg.h"
#include "core/Product.h"
#include "platform/Bytes.h"
#include "platform/Shell.h"

#include "ui_Unit4.h"

#include <array>
#include <stdexcept>

namespace {

struct Place {
    QCheckBox* Ui::Form4::*Box;
    std::string (*Folder)();
    TFastShellFolder CreatedIn;
};

/// In the order of TForm4::Shortcut.
constexpr std::array<Place, 5> Places = {{
    {&Ui::Form4::CheckBox9, TKReg::GetDirSendTo, sfSendTo},
    {&Ui::Form4::CheckBox11, TKReg::GetDirDesktop, sfDesktop},
    {&Ui::Form4::CheckBox12, TKReg::GetDirStartMenu, sfStartMenu},
    {&Ui::Form4::CheckBox13, TKReg::GetDirStartup, sfStartup},
    {&Ui::Form4::CheckBox14, TKReg::GetDirQuickLaunch, sfFavorites},
}};

} // namespace

void TForm4::SetUpShortcuts()
{
    for (int index = 0; const Place& place : Places) {
        // Only the user's own click acts: a box that is set to show what is there writes nothing.
        connect(*Ui.*place.Box, &QCheckBox::clicked, this,
                [this, shortcut = static_cast<Shortcut>(index++)](bool checked) { SetShortcut(shortcut, checked); });
    }
}

void TForm4::LoadShortcuts()
{
    for (int index = 0; const Place& place : Places)
        (*Ui.*place.Box)->setChecked(ShortcutExists(place.Folder(), ShortcutName(static_cast<Shortcut>(index++))));
}

std::string TForm4::ShortcutName(Shortcut shortcut) const
{
    return shortcut == Shortcut::SendTo ? ToBytes(LangText(Text::SendToName)) : ProductName;
}

void TForm4::SetShortcut(Shortcut shortcut, bool present)
{
    const Place& place = Places[static_cast<int>(shortcut)];
    const std::string name = ShortcutName(shortcut);
    ActOnShortcut(present ? Text::ShortcutNotCreated : Text::ShortcutNotDeleted, name, [&] {
        if (present)
            WriteShortcut(shortcut);
        else
            DeleteShortcut(place.Folder(), name);
    });

    // What the click asked for need not have come about.
    (*Ui.*place.Box)->setChecked(ShortcutExists(place.Folder(), name));
}

void TForm4::WriteShortcut(Shortcut shortcut)
{
    const Place& place = Places[static_cast<int>(shortcut)];
    Shell.LinkName = ShortcutName(shortcut);
    Shell.LinkTarget = ExecutablePath();
    Shell.CreateIn.ShellFolder = place.CreatedIn;
    Shell.Execute();
    if (shortcut != Shortcut::QuickLaunch)
        return;

    // The writer does not know the quick-launch folder.
    try {
        MoveShortcut(TKReg::GetDirFavorites(), place.Folder(), Shell.LinkName);
    } catch (const std::runtime_error&) {
        try {
            DeleteShortcut(TKReg::GetDirFavorites(), Shell.LinkName);
        } catch (const std::runtime_error&) {
            // What the user hears about is why the shortcut is not where it belongs.
        }
        throw;
    }
}

void TForm4::SwitchLanguage(const std::function<void()>& change)
{
    const std::string oldName = ShortcutName(Shortcut::SendTo);
    change();
    bool hadOne = false;
    ActOnShortcut(Text::ShortcutNotDeleted, oldName, [&] { hadOne = DeleteShortcut(TKReg::GetDirSendTo(), oldName); });
    if (hadOne)
        SetShortcut(Shortcut::SendTo, true);
}

void TForm4::ActOnShortcut(Text failure, const std::string& name, const std::function<void()>& work)
{
    Guarded([&] {
        try {
            work();
        } catch (const ShortcutError& error) {
            Tell(ShortcutFailure(failure, name, error), BoxIcon::Error);
        }
    });
}

QString TForm4::ShortcutFailure(Text failure, const std::string& name, const ShortcutError& error) const
{
    using enum ShortcutError::Cause;
    QString reason;
    switch (error.Why) {
    case NoShellFolder:
        reason = LangText(Text::NoShellFolder);
        break;
    case UnusableName:
        reason = LangText(Text::UnusableShortcutName);
        break;
    case UnusableEntry:
        reason = LangText(Text::UnusableShortcutEntry);
        break;
    case NoSuchShortcut:
        reason = LangText(Text::NoSuchShortcut);
        break;
    case Refused:
        // The system gives its reason in its own language.
        reason = QString("\"%1\": %2").arg(ToDisplay(error.Path), QString::fromLocal8Bit(error.Reason.message()));
        break;
    }
    return LangText(failure).arg(ToDisplay(name)) + "\n\n" + reason;
}
