#pragma once

#include "platform/Component.h"
#include "platform/Registry.h"

#include <string>
#include <string_view>
#include <tuple>
#include <utility>

/// The settings store: named texts in the user's key of one program. It caches nothing. Reading never fails and creates
/// nothing; a write that fails throws std::runtime_error with the value's name.
///
/// Check boxes and radio buttons are anything with isChecked() and setChecked().
class TKReg : public TComponent
{
public:
    using TComponent::TComponent;

    std::string Programmname;
    std::string Firmenname; ///< May be empty.

    /// `Software\Firmenname\Programmname`, for a TRegistry on this key or below it.
    std::string KeyPath() const;

    void Push(const std::string& name, const std::string& text) const;

    /// Stores all of the values or none.
    void PushAll(const TRegistry::Values& values) const;

    /// Empty when nothing is stored.
    std::string Pop(const std::string& name) const;

    template <class CheckBox>
    void PushCheckBox(const std::string& name, const CheckBox* box) const
    {
        Push(name, box->isChecked() ? "1" : "0");
    }

    /// True only for the text "1". The default has no effect: a box that was never stored is unchecked.
    bool PopCheckBox(const std::string& name, bool defaultState = false) const;

    /// Stores the position, counted from 1, of the last checked one of 2 to 10 buttons; 0 when none is checked.
    template <class... Buttons>
    void PushRadioButtons(const std::string& name, const Buttons*... buttons) const
    {
        PushChoice(name, buttons->isChecked()...);
    }

    /// Takes the buttons and then a default position. Checks the stored button, or else the default one if there is
    /// such a button, and touches no other.
    template <class... ButtonsAndDefault>
    void PopRadioButtons(const std::string& name, ButtonsAndDefault... arguments) const
    {
        PopChoice(name, std::tuple(arguments...), [](auto* button) { button->setChecked(true); });
    }

    /// As PushRadioButtons, for pointers to bool.
    template <class... Flags>
    void PushBool(const std::string& name, const Flags*... flags) const
    {
        PushChoice(name, *flags...);
    }

    /// As PopRadioButtons, for pointers to bool. No flag is cleared.
    template <class... FlagsAndDefault>
    void PopBool(const std::string& name, FlagsAndDefault... arguments) const
    {
        PopChoice(name, std::tuple(arguments...), [](bool* flag) { *flag = true; });
    }

    /// The folder of the running executable, ending in '/'.
    static std::string AppDir();

    /// Whether the text starts with a digit, whatever follows.
    static bool IsInt(std::string_view text);

    /// Each ends in '/' and need not exist, or is empty when the user has no such folder. See ShellFolderPath.
    static std::string GetShellFolder(std::string_view name);
    static std::string GetDirAppData() { return GetShellFolder("AppData"); }
    static std::string GetDirCache() { return GetShellFolder("Cache"); }
    static std::string GetDirDesktop() { return GetShellFolder("Desktop"); }
    static std::string GetDirFavorites() { return GetShellFolder("Favorites"); }
    static std::string GetDirFonts() { return GetShellFolder("Fonts"); }
    static std::string GetDirNetHood() { return GetShellFolder("NetHood"); }
    static std::string GetDirPersonal() { return GetShellFolder("Personal"); }
    static std::string GetDirPrograms() { return GetShellFolder("Programs"); }
    static std::string GetDirQuickLaunch() { return GetShellFolder("Quick Launch"); }
    static std::string GetDirSendTo() { return GetShellFolder("SendTo"); }
    static std::string GetDirStartMenu() { return GetShellFolder("Start Menu"); }
    static std::string GetDirStartup() { return GetShellFolder("Startup"); }

private:
    static constexpr bool IsGroupSize(std::size_t count) { return count >= 2 && count <= 10; }

    template <class... States>
    void PushChoice(const std::string& name, States... states) const
    {
        static_assert(IsGroupSize(sizeof...(states)));
        int position = 0;
        int chosen = 0;
        for (const bool state : {states...}) {
            ++position;
            if (state)
                chosen = position;
        }
        Push(name, std::to_string(chosen));
    }

    template <class ItemsAndDefault, class Choose>
    void PopChoice(const std::string& name, const ItemsAndDefault& arguments, Choose choose) const
    {
        constexpr int Count = std::tuple_size_v<ItemsAndDefault> - 1;
        static_assert(IsGroupSize(Count));
        const int chosen = StoredChoice(name, Count, std::get<Count>(arguments));
        [&]<int... Index>(std::integer_sequence<int, Index...>)
        {
            ((Index + 1 == chosen ? choose(std::get<Index>(arguments)) : void()), ...);
        }
        (std::make_integer_sequence<int, Count>());
    }

    int StoredChoice(const std::string& name, int count, int defaultPosition) const;
};
