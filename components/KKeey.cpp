#include "components/KKeey.h"

#include "components/KReg.h"
#include "platform/Bytes.h"

#include <cstdint>
#include <stdexcept>

namespace {

constexpr int MaxProgrammID = 49;
constexpr int CodeCount = 255; // 1 to 255: NUL is never produced.

// Changing either of these makes every stored password unreadable.
constexpr const char* DefaultKey = "Quibrask";
constexpr int TessaroProgrammID = 1;

} // namespace

void TKKeey::SetProgrammID(int id)
{
    if (id >= 1 && id <= MaxProgrammID)
        ProgrammID_ = id;
}

std::string TKKeey::Encode(std::string_view text) const
{
    return Shift(text, +1);
}

std::string TKKeey::Decode(std::string_view text) const
{
    return Shift(text, -1);
}

int TKKeey::MakeKey(std::string_view key)
{
    if (key.size() == 1)
        throw std::invalid_argument("The scrambler key must have at least two characters");
    std::int64_t sum = 0;
    for (const unsigned char code : key)
        sum += code;
    return static_cast<int>(sum / (std::ssize(key) - 1));
}

int TKKeey::StrToAsc(std::string_view text)
{
    return text.empty() ? 0 : static_cast<unsigned char>(text.front());
}

std::string TKKeey::AscToStr(int code)
{
    return {static_cast<char>(code)};
}

std::string TKKeey::Shift(std::string_view text, int direction) const
{
    std::int64_t offset = GetGeneratedKey();
    std::string shifted;
    for (const unsigned char code : text) {
        offset += ProgrammID_;
        const std::int64_t remainder = (code + direction * offset) % CodeCount;
        shifted += static_cast<char>(remainder < 1 ? remainder + CodeCount : remainder);
    }
    return shifted;
}

void SetUpScrambler(TKKeey& scrambler, const TKReg& settings)
{
    const std::string key = settings.Pop("ScramblerKey");
    const bool tooShort = LeftCharacters(key, 1) == key;
    scrambler.Schluessel = tooShort ? DefaultKey : key;
    scrambler.SetProgrammID(TessaroProgrammID);
}
