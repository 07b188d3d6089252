/*
 * Decides at start whether this process runs the program or serves one already running. The first
 * instance builds Program, starts its window and stays in the event loop. A later one hands its
 * paths over or, without paths, asks the first to come to the front, and then ends.
 */
#include "app/Program.h"
#include "core/HandOff.h"
#include "platform/SingleInstance.h"
#include "platform/gui/Application.h"
#include "platform/gui/Boxes.h"

#include <iostream>

namespace {

QString GetStartupText()
{
    // A later start builds no Program, so it reads the settings itself to find the language.
    ProgramSettings settings;
    return Language(settings).Pick(
        {"Fehler beim Hinzufügen der Dateien zur Warteschlange", "An error occured while adding Files to Queue"});
}

void RunLaterStart(const TSingleInstance& instance, const std::vector<std::string>& paths)
{
    if (paths.empty())
        instance.RaiseFirst();
    else if (!HandOver(paths))
        AskBox(nullptr, GetStartupText(), ProductName, BoxIcon::Warning, BoxButtons::Ok);
}

void RunFirstInstance(const TSingleInstance& instance, const std::vector<std::string>& paths)
{
    Program program;
    QObject::connect(&instance, &TSingleInstance::RaiseRequested, &program.Form1, &TForm1::BringToFront);
    // Closing the window does not end the loop by itself, as main turns that off.
    QObject::connect(&program.Form1, &TForm1::Closed, [] { QCoreApplication::exit(0); });
    program.Form1.Start(paths);
    QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Every argument is a path, in whatever encoding, so the toolkit gets to see none of them.
    const std::vector<std::string> paths(argv + 1, argv + argc);
    // Counts the program's name alone. Qt keeps a reference to it, so it must live as long as the
    // application.
    int toolkitArguments = 1;
    Application application(toolkitArguments, argv);
    application.ErrorTitle = MsgTitle;
    Application::setApplicationName(ProductName);
    Application::setDesktopFileName("tessaro");
    Application::setWindowIcon(LoadIcon(Icon::Application));
    Application::setQuitOnLastWindowClosed(false);

    try {
        const TSingleInstance instance;
        if (instance.IsFirst())
            RunFirstInstance(instance, paths);
        else
            RunLaterStart(instance, paths);
    } catch (const std::exception& error) {
        std::cerr << ProductName << ": " << error.what() << '\n';
    }
    return 0;
}
