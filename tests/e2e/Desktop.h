#pragma once

#include "tests/support/Files.h"

#include <QProcess>

#include <functional>
#include <optional>
#include <vector>

using Words = std::vector<std::string>;

/// A program on the given display that knows the test's home and nothing of the user's own desktop. It is killed at
/// the latest when the object goes. What it says on standard error shows in the test's output.
class Process
{
public:
    explicit Process(const Words& command, const std::string& display = {}, const std::string& workingFolder = {});
    ~Process();

    pid_t Id() const { return static_cast<pid_t>(Child.processId()); }

    /// Waits for the end. Nothing when that came by a signal; throws when it doesn't come.
    std::optional<int> ExitCode();

    /// Waits for the next line of its standard output. Empty when it ends without one.
    std::string ReadLine();

private:
    QProcess Child;
};

/// An X server of its own with a window manager, and a user at its keyboard. A wait that fails throws.
class Desktop
{
public:
    using Window = std::string;

    Desktop();

    const std::string& Display() const { return Display_; }

    /// Waits until a window with this title, other than `except`, has the keyboard.
    Window AwaitFocus(const std::string& title, const Window& except = {}) const;
    Window Focused() const { return Xdotool({"getwindowfocus"}); }

    /// Keys as xdotool names them: "ctrl+u", "Return".
    void Press(Words keys) const;

    /// For a command that the program ignores until it is ready for it, which cannot be seen from outside.
    void PressUntil(const std::string& key, const std::function<bool()>& done) const;

    /// Has the window manager ask the window to close, as by alt+F4, and waits until it has gone or something else,
    /// such as a question, has the keyboard.
    void Close(const Window& window) const;

    void Minimise(const Window& window) const;

    /// With the left button, at a point of the window's own area.
    void Click(const Window& window, int x, int y) const;

    /// The program's windows that are on screen.
    std::vector<Window> VisibleWindows(pid_t program) const;

private:
    std::string Xdotool(Words arguments) const;

    TempFolder Files;
    Process Server;
    std::string Display_;
    Process WindowManager;
};
