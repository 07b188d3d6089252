// The shortcut boxes of the options dialog. They act at once, and their state is whether the file exists.

#include "dialogs/options/Unit4.h"

#include "components/KReg.h"
#include "core/Product.h"
#include "platform/Bytes.h"
#include "platform/Shell.h"

#include "ui_Unit4.h"

#include <QSignalBlocker>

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
        connect(*Ui.*place.Box, &QCheckBox::toggled, this,
                [this, shortcut = static_cast<Shortcut>(index++)](bool checked) { SetShortcut(shortcut, checked); });
    }
}

/// A box that becomes checked here writes its shortcut anew, which thus follows a program that has moved.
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
    Guarded([&] {
        if (present)
            WriteShortcut(shortcut);
        else
            DeleteShortcut(place.Folder(), name);
    });

    // What the click asked for need not have come about.
    QCheckBox* box = *Ui.*place.Box;
    const QSignalBlocker quiet(box);
    box->setChecked(ShortcutExists(place.Folder(), name));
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
    Guarded([&] {
        if (DeleteShortcut(TKReg::GetDirSendTo(), oldName))
            SetShortcut(Shortcut::SendTo, true);
    });
}
