#include "platform/IniFile.h"
#include "tests/fuzz/Fuzz.h"

// Whatever was understood, and the input itself as a name and a value, is written so that it reads back the same.
void Fuzz(const std::string& input)
{
    TIniFile file = TIniFile::Parse(input);
    file.Sections[input][input] = input;
    const TIniFile again = TIniFile::Parse(file.Text());
    REQUIRE(again.DamagedLine == 0 && again.Sections == file.Sections);
}
