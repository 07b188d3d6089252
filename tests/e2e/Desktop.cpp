#include "tests/e2e/Desktop.h"

#include "platform/Bytes.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/Wait.h"

#include <QDeadlineTimer>

#include <csignal>
#include <filesystem>

#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds Limit = 60s;

void Await(const std::string& what, const std::function<bool()>& condition, std::chrono::milliseconds pause = 20ms)
{
    for (const QDeadlineTimer deadline(Limit); !condition(); (void)WaitUntil([] { return false; }, pause)) {
        if (deadline.hasExpired())
            throw std::runtime_error("waited in vain for " + what);
    }
}

QProcessEnvironment Environment(const std::string& display)
{
    QProcessEnvironment environment;
    for (const char* name : {"PATH", "HOME", "TMPDIR", "LC_ALL", "XDG_RUNTIME_DIR", "ASAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (qEnvironmentVariableIsSet(name))
            environment.insert(name, qEnvironmentVariable(name));
    }
    environment.insert("DISPLAY", ToDisplay(display));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:"); // or one is started, and stays
    return environment;
}

// Without "unix" the server has only its abstract socket, and so leaves no file behind. In a network of the test's
// own, every server would find the first display free, and servers of one display number overwrite each other's
// compiled keymap, which lies in a shared folder under that number. The test's process id is a number that no other
// test has while it runs.
Words ServerCommand()
{
    Words command = {"Xvfb",     "-displayfd", "1",   "-screen",   "0",   "1280x800x24",
                     "-noreset", "-nolisten",  "tcp", "-nolisten", "unix"};
    if (HasOwnNetwork())
        command.insert(command.begin() + 1, ':' + std::to_string(getpid()));
    return command;
}

} // namespace

Process::Process(const Words& command, const std::string& display, const std::string& workingFolder)
{
    QStringList words;
    for (const std::string& word : command)
        words << ToDisplay(word);
    Child.setProcessEnvironment(Environment(display));
    Child.setWorkingDirectory(ToDisplay(workingFolder));
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    Child.start(words.front(), words.mid(1));
    if (!Child.waitForStarted())
        throw std::runtime_error("cannot run " + command.front() + "; ./check provides it");
}

Process::~Process()
{
    Child.kill();
    Child.waitForFinished();
}

std::optional<int> Process::ExitCode()
{
    if (!WaitUntil([this] { return Child.state() == QProcess::NotRunning; }, Limit))
        throw std::runtime_error(ToBytes(Child.program()) + " does not end");
    return Child.exitStatus() == QProcess::NormalExit ? std::optional(Child.exitCode()) : std::nullopt;
}

std::string Process::ReadLine()
{
    if (!WaitUntil([this] { return Child.canReadLine() || Child.state() == QProcess::NotRunning; }, Limit))
        throw std::runtime_error(ToBytes(Child.program()) + " says nothing");
    return Trim(Child.readLine().toStdString());
}

Desktop::Desktop()
    : Server(ServerCommand()),
      Display_(':' + Server.ReadLine()),
      WindowManager({"openbox", "--sm-disable", "--startup", "touch '" + Files / "ready'"}, Display_)
{
    Await("the window manager", [this] { return std::filesystem::exists(Files / "ready"); });
}

Desktop::Window Desktop::AwaitFocus(const std::string& title, const Window& except) const
{
    Window window;
    Await("the window \"" + title + '"', [&] {
        window = Focused();
        return !window.empty() && window != except && Xdotool({"getwindowname", window}) == title;
    });
    return window;
}

void Desktop::Press(Words keys) const
{
    keys.insert(keys.begin(), "key");
    Xdotool(keys);
}

void Desktop::PressUntil(const std::string& key, const std::function<bool()>& done) const
{
    const auto pressUnlessDone = [&] {
        const bool isDone = done();
        if (!isDone)
            Press({key});
        return isDone;
    };
    Await("an answer to " + key, pressUnlessDone, 200ms);
}

void Desktop::Close(const Window& window) const
{
    // The window manager now and then misses the key as it gives a window the keyboard, and the key comes again only
    // while nothing has come of it, well after a program at its slowest has answered.
    const auto pressUnlessDone = [&] {
        const bool isDone = Focused() != window;
        if (!isDone)
            Press({"alt+F4"});
        return isDone;
    };
    Await("the window to close or ask", pressUnlessDone, 1s);
}

void Desktop::Minimise(const Window& window) const
{
    Xdotool({"windowminimize", "--sync", window});
    Await("the window to go", [&] { return Focused() != window; });
}

void Desktop::Click(const Window& window, int x, int y) const
{
    // Without --sync, which would wait in vain for a pointer that is there already.
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

std::vector<Desktop::Window> Desktop::VisibleWindows(pid_t program) const
{
    Process tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program)}, Display_);
    (void)tool.ExitCode(); // which is 1 when there is none
    std::vector<Window> windows;
    for (std::string window = tool.ReadLine(); !window.empty(); window = tool.ReadLine())
        windows.push_back(window);
    return windows;
}

std::string Desktop::Xdotool(Words arguments) const
{
    arguments.insert(arguments.begin(), "xdotool");
    Process tool(arguments, Display_);
    return tool.ExitCode() == 0 ? tool.ReadLine() : "";
}
