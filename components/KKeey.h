#pragma once

#include "platform/Component.h"

#include <string>
#include <string_view>

class TKReg;

/// Scrambles passwords for storage. It hides them from a glance; it is not encryption.
class TKKeey : public TComponent
{
public:
    using TComponent::TComponent;

    /// The key. With a single character, everything that uses it throws std::invalid_argument.
    std::string Schluessel;

    /// The factor by which a character's position enters its code.
    int ProgrammID() const { return ProgrammID_; }

    /// Ignores anything but 1 to 49.
    void SetProgrammID(int id);

    /// The result has the length of the text and may hold any byte but NUL, line ends included.
    std::string Encode(std::string_view text) const;
    std::string Decode(std::string_view text) const;

    int GetGeneratedKey() const { return MakeKey(Schluessel); }
    int GenerierterSchleussel() const { return GetGeneratedKey(); }

    static int MakeKey(std::string_view key);

    /// The code of the first character; 0 for the empty text.
    static int StrToAsc(std::string_view text);

    /// The character whose code is the low 8 bits.
    static std::string AscToStr(int code);

private:
    std::string Shift(std::string_view text, int direction) const;

    int ProgrammID_ = 0;
};

/// Gives the scrambler the key and factor under which the program's passwords are stored. The key is the setting
/// `ScramblerKey`, or the usual one when that has fewer than two characters.
void SetUpScrambler(TKKeey& scrambler, const TKReg& settings);
