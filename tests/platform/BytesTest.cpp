/*
 * Checks how text in UTF-8 or Latin-1 bytes is displayed, edited, lowercased and cut, and which
 * strings parse as numbers.
 */
#include "platform/Bytes.h"

#include <gtest/gtest.h>

TEST(Bytes, Latin1NameIsReadableAndSurvivesAnUntouchedEditField)
{
    const std::string latin1 = "M\xFCller";
    EXPECT_EQ(ToDisplay(latin1), "Müller");
    EXPECT_EQ(ToDisplay("cut\xC3"), "cutÃ");
    // Text equal to the displayed form gives back the original bytes; changed text is kept as
    // typed, in UTF-8.
    EXPECT_EQ(EditedBytes("Müller", latin1), latin1);
    EXPECT_EQ(EditedBytes("Möller", latin1), "Möller");
}

TEST(Bytes, CaseAndCutsRespectTheEncoding)
{
    EXPECT_EQ(LowerCase("ÄB.TXT"), "äb.txt");
    EXPECT_EQ(LowerCase("\xC4Z"), "\xC4z");
    EXPECT_EQ(LeftCharacters("aäöü", 3), "aäö");
    EXPECT_EQ(LeftCharacters("a\xA4\xA4\xA4", 2), "a\xA4");
}

TEST(Bytes, OnlyWholeNumbersParse)
{
    EXPECT_EQ(ParseNumber(" -12"), -12);
    EXPECT_EQ(ParseNumber("+5000000000"), 5'000'000'000);
    // A leading space is accepted above, a trailing one is not; the last value overflows 64 bits.
    for (const char* text : {"", "x", "12x", "1.5", "1 ", "+-1", "99999999999999999999"})
        EXPECT_EQ(ParseNumber(text), std::nullopt) << text;
}
