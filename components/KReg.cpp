#include "components/KReg.h"

#include "platform/Shell.h"
#include "platform/ShellFolders.h"

std::string TKReg::KeyPath() const
{
    return "Software\\" + (Firmenname.empty() ? "" : Firmenname + '\\') + Programmname;
}

void TKReg::Push(const std::string& name, const std::string& text) const
{
    TRegistry(KeyPath()).Write(name, text);
}

void TKReg::PushAll(const TRegistry::Values& values) const
{
    TRegistry(KeyPath()).WriteAll(values);
}

std::string TKReg::Pop(const std::string& name) const
{
    return TRegistry(KeyPath()).Read(name);
}

bool TKReg::PopCheckBox(const std::string& name, bool /*defaultState*/) const
{
    return Pop(name) == "1";
}

std::string TKReg::AppDir()
{
    const std::string path = ExecutablePath();
    return path.substr(0, path.rfind('/') + 1);
}

bool TKReg::IsInt(std::string_view text)
{
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

std::string TKReg::GetShellFolder(std::string_view name)
{
    return ShellFolderPath(name);
}

int TKReg::StoredChoice(const std::string& name, int count, int defaultPosition) const
{
    const std::string text = Pop(name);
    for (int position = 1; position <= count; ++position) {
        if (text == std::to_string(position))
            return position;
    }
    return defaultPosition;
}
