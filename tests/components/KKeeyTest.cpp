#include "components/KKeey.h"

#include "components/KReg.h"
#include "tests/support/Processes.h"

#include <gmock/gmock.h>

#include <numeric>

using namespace testing;

namespace {

class KKeey : public Test
{
protected:
    KKeey() { Store.Programmname = "Tessaro"; }

    TKReg Store;
    TKKeey Scrambler;
};

} // namespace

TEST_F(KKeey, StoredPasswordsKeepTheirCodes)
{
    // "Quibrask" sums to 834, and 834 / 7 is 119.
    SetUpScrambler(Scrambler, Store);
    EXPECT_EQ(Scrambler.Encode("aa\x85\xFF"), "\xD9\xDA\xFF\x7B");

    for (const int id : {49, 0, 50})
        Scrambler.SetProgrammID(id);
    Scrambler.Schluessel = "";
    EXPECT_EQ(Scrambler.Encode("\x01\x01"), "\x32\x63");
}

TEST_F(KKeey, EveryByteSurvivesTheStoreAndARestart)
{
    std::string password(255, '\0');
    std::iota(password.begin(), password.end(), 1);
    ForkedProcess earlierRun([&] {
        SetUpScrambler(Scrambler, Store);
        Store.Push("password", Scrambler.Encode(password));
    });
    ASSERT_TRUE(earlierRun.Wait());
    SetUpScrambler(Scrambler, Store);
    EXPECT_EQ(Scrambler.Decode(Store.Pop("password")), password);
}

TEST_F(KKeey, AKeyNeedsTwoCharacters)
{
    for (const auto& [setting, key] : {std::pair{"x", "Quibrask"}, {"ü", "Quibrask"}, {"xy", "xy"}}) {
        Store.Push("ScramblerKey", setting);
        SetUpScrambler(Scrambler, Store);
        EXPECT_EQ(Scrambler.Schluessel, key);
    }
    Scrambler.Schluessel = "x";
    EXPECT_THAT([&] { Scrambler.Decode("text"); }, ThrowsMessage<std::invalid_argument>(HasSubstr("two characters")));
}
