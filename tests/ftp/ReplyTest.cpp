/*
 * Checks the parsing of server replies, which reads text from the network and must turn malformed
 * input into a refusal or a failure code.
 */
#include "ftp/Reply.h"

#include <gtest/gtest.h>

TEST(Reply, LinesAreJoinedAndCutAtTheirEnds)
{
    ReplySplitter splitter;
    splitter.Append("220 a\nb\r");
    EXPECT_EQ(splitter.TakeLine(false), std::nullopt);
    // With false a line ends at CR LF, here split over two Append calls, and a lone LF is content.
    // With true a bare LF is enough and the CRs before it are dropped. The "5" has no end yet and
    // stays back.
    splitter.Append("\n331 c\r\r\n\n5");
    EXPECT_EQ(splitter.TakeLine(false), "220 a\nb");
    EXPECT_EQ(splitter.TakeLine(true), "331 c");
    EXPECT_EQ(splitter.TakeLine(true), "");
    EXPECT_EQ(splitter.TakeLine(true), std::nullopt);
}

TEST(Reply, OnlyAFinalLineHasACodeAndItNeverMeansSuccessByAccident)
{
    // 4294967522 is 2^32 + 226.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"226 done", 226}, {"226", 226},       {"226-more", {}},  {" 226 text", {}},
        {"", {}},          {"226 -done", 226}, {"000 what", 500}, {"4294967522 wraps to 226", 500},
    };
    for (const auto& [line, code] : cases)
        EXPECT_EQ(FinalReplyCode(line), code) << line;
    std::string_view huge = " 99999999999999999999999";
    // Too many digits give the largest value instead of wrapping.
    EXPECT_EQ(ParseInteger(huge), std::numeric_limits<std::int64_t>::max());
}

TEST(Reply, QuotedNames)
{
    // A doubled quote stands for one, and the name must open the text.
    const std::pair<std::string_view, const char*> cases[] = {
        {R"( "/a b" is "current")", "/a b"},
        {R"("/say ""hi""")", R"(/say "hi")"},
        {R"("/open)", "/open"},
        {R"(OK "/a")", ""},
        {"", ""},
    };
    for (auto [text, name] : cases)
        EXPECT_EQ(ParseQuotedName(text), name);
}

TEST(Reply, PassivePorts)
{
    // 19 * 256 + 137 = 5001.
    EXPECT_EQ(ParsePassivePort("227 Entering (10,0,0,5,19,137)."), 5001);
    EXPECT_EQ(ParsePassivePort("227 (1, 2, 3, 4, 255, 255 )"), 65535);
    for (const char* reply : {"227 1,2,3,4,5,6", "227 (1,2,3,4,5,6", "227 (1,2,3,4,5)", "227 (1,2,3,4,256,1)",
                              "227 (1,2,3,4,-1,1)", "227 (1,2,3,4,x,1)", "227 (1,2,3,4,0,0)"})
        EXPECT_EQ(ParsePassivePort(reply), std::nullopt) << reply;
}
