#pragma once

#include <map>
#include <string>
#include <string_view>

/// One key of the user's settings, with named values of arbitrary bytes. Names are case-sensitive.
///
/// `Software\Maker\Program` is the section [General] of $XDG_CONFIG_HOME/Maker/Program.conf, and a subkey is a section
/// of its own. Nothing is cached: every call finds and reads the file anew.
///
/// Reading creates nothing and never fails: what cannot be read counts as missing. Every write is one atomic step, even
/// against other processes. A write that fails throws std::runtime_error, naming what was to be stored, and changes
/// nothing. It also fails while the file is unreadable or damaged, since replacing it would lose what it holds.
class TRegistry
{
public:
    using Values = std::map<std::string, std::string>;

    explicit TRegistry(std::string_view keyPath);

    /// Empty when there is no such value.
    std::string Read(const std::string& name) const;
    Values ReadAll() const;

    void Write(const std::string& name, const std::string& value) const;

    /// The key's other values stay.
    void WriteAll(const Values& values) const;

    /// The key's other values go. Its subkeys stay.
    void Replace(const Values& values) const;

    std::string FilePath() const;

private:
    enum class OtherValues { Keep, Drop };

    void Store(const Values& values, OtherValues others) const;

    std::string FileName;
    std::string Section;
};
