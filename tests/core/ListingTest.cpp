/*
 * Checks the code that turns server text into rows and figures into text: listing lines, sorting,
 * sizes and speeds, transfer progress and the log. Lines are read against a fixed day, so that the
 * results do not change with the calendar. The sorting and log tests feed one object step by step,
 * so there a result can depend on what came before.
 */
#include "core/Formats.h"
#include "core/Log.h"
#include "core/RemoteFolder.h"
#include "core/TransferProgress.h"
#include "tests/core/Rig.h"

using namespace testing;

namespace {

// Places the dates that come without a year: "Dec 26" falls in 2025, "Mar 11", one day ahead,
// still in 2026, but "Mar 12" in 2025.
const QDate Today(2026, 3, 10);

Strings NamesOf(const RemoteEntries& entries)
{
    Strings names;
    for (const RemoteEntry& entry : entries)
        names.push_back(entry.Name);
    return names;
}

using Progress = CoreTest;

} // namespace

TEST(Listing, LinesOfRealServersAndJunk)
{
    // One space separates two fields and any more are kept: twelve spaces before 4096 leave eleven
    // in SizeText, and " lead" keeps its own. The hour in "9:05" has one digit, which gives a date
    // but no time; an unknown month such as "Okt" gives neither. A line with too few fields or
    // without a name still gives a row.
    const std::pair<const char*, RemoteEntry> cases[] = {
        // As sent by vsftpd, pyftpdlib, Pure-FTPd and ProFTPD.
        {"drwxr-xr-x    2 0        0            4096 Dec 26 18:10 my folder",
         {"my folder", "           4096", "26.12.2025", "18:10", "drwxr-xr-x"}},
        {"-rw-r--r--   1 root     root            5 Sep 30  2001 old.txt",
         {"old.txt", "           5", "30.09.2001", "", "-rw-r--r--"}},
        {"drwxr-xr-x    2 0          root             4096 Dec 26 18:10 my folder",
         {"my folder", "            4096", "26.12.2025", "18:10", "drwxr-xr-x"}},
        {"-rw-r--r--   1 tester   0               5 Sep 30  2001 old.txt",
         {"old.txt", "              5", "30.09.2001", "", "-rw-r--r--"}},

        {"DRWX------   2 u g  512 jan  5 12:00 My Folder", {"My Folder", " 512", "05.01.2026", "12:00", "drwx------"}},
        {"-rw-r--r-- 1 u g 5000000000 Sep 30  2001  lead", {" lead", "5000000000", "30.09.2001", "", "-rw-r--r--"}},
        {"lrwxrwxrwx 1 u g 1 Mar 11 09:05 a -> b", {"a -> b", "1", "11.03.2026", "09:05", "lrwxrwxrwx"}},
        {"-r 1 u g 1 Mar 12 9:05 ahead", {"ahead", "1", "12.03.2025", "", "-r"}},
        {"-r 1 u g 1 Okt 12 1999 german", {"german", "1", "", "", "-r"}},
        {"01-05-26  12:00PM <DIR> dos", {"dos", "", "", "", "01-05-26"}},
        {"word", {"word", "", "", "", ""}},
        {"d 1 2 3 4 5 6 99999999999999999999 ", {"", "4", "", "", "d"}},
    };
    for (const auto& [line, entry] : cases) {
        const RemoteEntry parsed = SplitListLine(line, Today);
        EXPECT_EQ(Strings({parsed.Name, parsed.SizeText, parsed.Date, parsed.Time, parsed.Attributes}),
                  Strings({entry.Name, entry.SizeText, entry.Date, entry.Time, entry.Attributes}));
    }
    EXPECT_EQ(SplitListLine("- 1 u g 1 Jan 1 00:10 ahead by a time zone", QDate(2026, 12, 31)).Date, "01.01.2027");
    EXPECT_EQ(SplitListLine("lrwxrwxrwx 1 u g 1 Mar 11 09:05 a b -> c", Today).OwnName(), "a b");
    EXPECT_EQ(SplitListLine("-rw-r--r-- 1 u g 1 Mar 11 09:05 a -> b", Today).OwnName(), "a -> b");
}

// Only from a line in the long style is the name known to be the entry's whole name.
TEST(Listing, TheLongStyleIsToldFromOtherLines)
{
    // The answer is no when the attributes are too short, as in "-r", when the date cannot be
    // read, or when the name is empty.
    const auto longStyle = [](const char* line) { return IsInLongStyle(SplitListLine(line, Today)); };
    for (const char* line : {"drwxr-xr-x    2 0        0            4096 Dec 26 18:10 my folder",
                             "-rw-r--r--   1 tester   0               5 Sep 30  2001 old.txt",
                             "lrwxrwxrwx 1 u g 1 Mar 11 09:05 a -> b", "-rwsr-xr-T+ 1 u g 1 Mar 11 09:05 marked"})
        EXPECT_TRUE(longStyle(line)) << line;
    // A device's two numbers shift the fields, so that its name would be read with the date in it.
    for (const char* line : {"01-05-26  12:00PM <DIR> dos", "01-05-26  12:00PM       10 dos.txt", "word",
                             "-r 1 u g 1 Mar 12 9:05 short", "-rw-r--r-- 1 u g 1 Okt 12 1999 german",
                             "-rw-r--r-- 1 u g 1 Mar 11 09:05 ", "crw-rw-rw- 1 0 0 1, 3 Jan  1  2020 null"})
        EXPECT_FALSE(longStyle(line)) << line;
}

TEST(Listing, FoldersComeFirstAndBookkeepingLinesAreNoRows)
{
    // "total 12" stands here twice: alone it is the server's sum and is dropped, but in a full
    // line it is a file of that name and stays.
    const std::string listing = "total 12\r\n" + ListLine(".", true) + ListLine("..", true) + ListLine("f0") +
                                ListLine("total 12") + "\n" + ListLine("d2", true) + ListLine("d3", true);
    EXPECT_THAT(NamesOf(ParseListing(listing, Today)), ElementsAre("d2", "d3", "total 12", "f0"));
}

TEST(Listing, SortingKeepsParentAndFoldersOnTopAndEqualKeysInOrder)
{
    RemoteList list;
    list.SetRows({{"..", "", "", "", ""},
                  {"b", "1", "", "", "d"},
                  {"a", "1", "", "", "d"},
                  {"b.txt", "9", "31.12.2001", "", "-"},
                  {"A.txt", "10", "01.01.2002", "", "-"},
                  {"a.txt", "10", "02.01.2001", "", "-"}});
    // The clicks act on one list, so each order starts from the one before. A second click on the
    // name turns the order round, yet A.txt and a.txt, equal but for case, keep theirs. By date
    // 31.12.2001 comes before 01.01.2002, which comparing the texts would not give.
    const std::pair<int, Strings> clicks[] = {
        {RemoteList::NameColumn, {"..", "a", "b", "A.txt", "a.txt", "b.txt"}},
        {RemoteList::NameColumn, {"..", "b", "a", "b.txt", "A.txt", "a.txt"}},
        {RemoteList::DateColumn, {"..", "b", "a", "a.txt", "b.txt", "A.txt"}},
        {RemoteList::SizeColumn, {"..", "b", "a", "a.txt", "A.txt", "b.txt"}},
    };
    for (const auto& [column, order] : clicks) {
        list.SortByHeaderClick(column);
        EXPECT_EQ(NamesOf(list.Rows()), order);
    }
}

TEST(Formats, SizesSpeedsAndPaths)
{
    // The unit changes only above 1024: 1024 stays in bytes, 1025 becomes KB, and 1,048,576 is
    // still 1024.0 KB. Even 5 GB are shown in MB.
    const std::pair<std::int64_t, const char*> sizes[] = {{1024, "1024 Bytes"},
                                                          {1025, "1.0 KB"},
                                                          {1'048'576, "1024.0 KB"},
                                                          {300'000'000, "286.1 MB"},
                                                          {5'368'709'120, "5120.0 MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(FormatSize(bytes), text);
    // 500 / 1024 is 0.488, which is cut and not rounded.
    EXPECT_EQ(FormatSpeed(500), "0.4 KB/s");
    EXPECT_EQ(FormatSpeed(-5000), "0.0 KB/s");
    EXPECT_THAT(FolderAndParents("/a/b"), ElementsAre("/a/b/", "/a/", "/"));
    EXPECT_THAT(FolderAndParents("/"), ElementsAre("/"));
}

TEST_F(Progress, AResumedFileIsTimedOverTheBytesThatItStillHasToMove)
{
    TransferProgress progress;
    // Of 6,000,000,000 bytes, 2,999,000,000 are there already. The next call gives a position in
    // the whole file, so just 1,000,000 bytes have moved, and 1,000,000 / 1024 gives the 976.5
    // KB/s below.
    progress.Start(6'000'000'000, 2'999'000'000);
    progress.KFTPProgress(3'000'000'000);
    EXPECT_EQ(progress.Title(Lang), "50%  ( 3000000000 of 6000000000 Bytes )");
    EXPECT_EQ(progress.GaugePosition(), 51);
    EXPECT_EQ(progress.TakeSpeed(), "976.5 KB/s");

    // A three-thousandth of the rest in a second or so: most of an hour at the least, not the second that half the
    // file would suggest.
    ASSERT_TRUE(WaitUntil([&] { return progress.TimeLeft() != "00:00:00"; }));
    // After one second 3,000,000,000 bytes are left at 1,000,000 a second, which makes 3000
    // seconds or 50 minutes.
    EXPECT_GE(progress.TimeLeft(), "00:50:00");
}

TEST(Logging, ClassesRepeatsPasswordsAndBothFileFormats)
{
    Log log;
    // The blank line adds nothing. The second "$Grüße {x}" counts as a repeat although it has a
    // full stop, since the log gives the first one its own. A mark at the start is cut off, but "
    // !raw" starts with a space and stays whole.
    for (const char* line : {"  ", "> PASS hunter2", "$Grüße {x}", "$Grüße {x}.", "< 200 ok.", " !raw", "! note"})
        log.AddLog(line);
    const TempFolder folder;
    log.SaveAsText(folder / "log.txt");
    log.SaveAsRichText(folder / "log.rtf");

    // The password has seven characters and becomes ten stars, so its length does not show either.
    EXPECT_EQ(FileContent(folder / "log.txt"), " PASS **********.\r\nGrüße {x}.\r\n 200 ok.\r\n !raw.\r\n note.\r\n");
    EXPECT_THAT(FileContent(folder / "log.rtf"),
                AllOf(StartsWith("{\\rtf1"), HasSubstr("{\\colortbl;\\red128\\green0\\blue0;\\red0\\green128\\blue0;"),
                      HasSubstr("\\cf2\\b0  PASS"), HasSubstr("\\cf1\\b Gr\\u252?\\u223?e \\{x\\}.\\par"),
                      HasSubstr("\\cf4\\b0  !raw")));
}

TEST(Logging, ARefusedLoginShowsTheWholeReplyAndTheGuessBeforeTheConnectionEnds)
{
    const std::string guess = " incorrect USERNAME or PASSWORD. please verify settigs in the connections-dialog.";
    // A reply of several lines opens with "530-" and ends with "530 " or a bare "530", so the
    // refusal and the guess have to wait for that last line.
    const std::vector<std::pair<Strings, Strings>> cases = {
        {{"530 Too many users"}, {"530 Too many users.", guess}},
        {{"530-Login refused", "530-Your account is locked", "   until tomorrow.", "530 Ask the administrator"},
         {"530-Login refused.", "530-Your account is locked.", "   until tomorrow.", "530 Ask the administrator.",
          guess}},
        {{"530"}, {"530.", guess}},
    };
    for (const auto& [reply, shown] : cases) {
        SCOPED_TRACE(reply.front());
        Log log;
        Strings shownAtTheEnd;
        int refusals = 0;
        // Copies the lines at the moment of the signal, which shows that the whole reply and the
        // guess are in the log before a listener hears of the refusal.
        QObject::connect(&log, &Log::LoginRefused, [&] {
            ++refusals;
            for (const LogLine& line : log.Lines())
                shownAtTheEnd.push_back(line.Text);
        });
        for (const std::string& line : reply)
            log.AddLog(line);
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(shownAtTheEnd, shown);
    }
}
