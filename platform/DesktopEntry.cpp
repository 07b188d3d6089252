#include "platform/DesktopEntry.h"

#include "platform/Bytes.h"
#include "platform/TextLines.h"

#include <QByteArray>

#include <stdexcept>

namespace {

std::string Line(const std::string& key, const std::string& value)
{
    if (value.empty())
        return {};
    QByteArray text = QByteArray::fromStdString(value);
    text.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r").replace('\t', "\\t");
    if (text.startsWith(' '))
        text.replace(0, 1, "\\s");
    return key + '=' + text.toStdString() + '\n';
}

std::string Quote(const std::string& argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        else if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

std::string CommandLine(const TDesktopEntry& entry)
{
    // The format forbids '=' in the program's path, and GLib looks for the program before it has turned "%%" into "%".
    // As the argument of a command that merely runs it, such a path works everywhere.
    const bool needsStarter = entry.Program.find_first_of("=%") != std::string::npos;
    std::string command = (needsStarter ? "nice -n 0 " : "") + Quote(entry.Program);
    for (const std::string& argument : entry.Arguments)
        command += ' ' + Quote(argument);
    return entry.TakesFiles ? command + " %F" : command;
}

} // namespace

void TDesktopEntry::Save(const std::string& path) const
{
    const std::string text = "[Desktop Entry]\nType=Application\n" + Line("Name", Name) +
                             Line("Exec", CommandLine(*this)) + Line("Path", WorkingFolder) +
                             Line("X-Kalvaro-WindowState", WindowState) + "Terminal=false\n";
    if (Program.empty() || !IsUtf8(text))
        throw std::runtime_error("Cannot write \"" + path + "\": It needs a program, and names in UTF-8");
    // Desktops start only launchers that are executable.
    WriteFile(path, text, FileAccess::Executable);
}
