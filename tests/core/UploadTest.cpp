/*
 * Runs uploads from end to end against a scripted FTP server and checks what is then on the
 * server, in the queue, in the log and in the list of questions asked. The usual path is to put
 * files on the server, connect, script its replies, queue local files and call Upload(), which
 * returns when the run has ended. Replies are mostly scripted after Connect(), since the login and
 * its first listing could otherwise use them up. What has to happen in the middle of a transfer
 * goes to WhenHeld(), which acts from the event loop while Upload() is still waiting, and must
 * release the server for the run to go on. Tests over a table of cases build a new Rig for each,
 * so no queue, answer or script carries over.
 */
#include "core/Batch.h"
#include "tests/core/Rig.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

using namespace testing;

namespace {

using Uploading = CoreTest;

// Larger than the cuts of 5'000 and 40'000 bytes below, so that such a transfer always leaves a
// stump.
const std::string Big = RandomBytes(300'000);

// Sixteen times the 500'000 bytes after which the server stalls. The second argument differs from
// those used for replacement content, so a rewritten file doesn't get the same bytes again.
const std::string Large = RandomBytes(8'000'000, 3);

// The argument of PORT holds the port on which the client listens, which can differ from run to
// run, so an exact comparison of commands has to leave it out.
Strings WithoutPort(Strings commands)
{
    std::erase_if(commands, [](const std::string& command) { return command.starts_with("PORT"); });
    return commands;
}

} // namespace

// Pins the whole conversation: the start folder is listed before anything is sent, a new folder is
// made, entered and listed once for both of its files, and at the end the upload goes back to the
// start folder and lists it again.
TEST_F(Uploading, SendsTheseCommandsInThisOrder)
{
    PutRemote({{"w/old", "o"}});
    Connect("/w");
    Enqueue("x.txt", "x", "\\a\\");
    Enqueue("y.txt", "y", "\\a\\");
    Upload();

    // A listing switches to ASCII and back to binary, so this block comes up as a unit three
    // times: for /w, for the new /w/a and for the final refresh.
    const Strings listing = {"PWD", "TYPE A", "LIST", "TYPE I"};
    Strings expected = {"TYPE I", "PWD"};
    for (const Strings& part : {listing,
                                {"MKD /w/a/", "CWD /w/a/"},
                                listing,
                                {"TYPE I", "STOR x.txt", "TYPE I", "STOR y.txt", "CWD /w"},
                                listing})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(WithoutPort(Server.Commands()), expected);
    EXPECT_THAT(RowNames(), ElementsAre("..", "a", "old"));
    EXPECT_FALSE(Link.State.Busy());
}

// The order of the entries matters: they jump between folders, so a relative CWD or a listing kept
// from the folder before would put a file in the wrong place.
TEST_F(Uploading, EveryEntryLandsInItsOwnFolderAndOnlyOlderFoldersAreAskedAbout)
{
    PutRemote({{"w/has/keep", "k"}, {"w/has/deep/keep", "k"}, {"w/other/twin/keep", "k"}});
    Connect("/w");
    Enqueue("1", "1", "\\new\\er\\est\\");
    Enqueue("2", "2");
    Enqueue("3", "3", "\\other\\");
    Enqueue("4", "4", "\\twin\\"); // listed in the folder entered last, but not in its own parent
    Enqueue("5", "5", "\\has/deep\\");
    Enqueue("6", "6", "\\new\\");
    Enqueue("7", "7", "\\has\\");
    Upload();

    EXPECT_THAT(Remote(), IsSupersetOf(FileTree{{"w/new/er/est/1", "1"},
                                                {"w/2", "2"},
                                                {"w/other/3", "3"},
                                                {"w/twin/4", "4"},
                                                {"w/has/deep/5", "5"},
                                                {"w/new/6", "6"},
                                                {"w/has/7", "7"}}));
    // The three files that were there before plus the seven uploaded ones. An eighth new path
    // would mean that an entry also landed somewhere else.
    EXPECT_EQ(Remote().size(), 10);
    // "new" is missing here because entry 1 made it, so entry 6 finds a folder of this run. "has"
    // comes up once, on the way to "has/deep", and isn't asked about again for entry 7.
    EXPECT_THAT(User.AskedAbout, ElementsAre("other", "has", "has/deep"));
    EXPECT_EQ(Queue.Count(), 0);
}

TEST_F(Uploading, ASkippedFolderTakesAllBelowItButNoSibling)
{
    const FileTree before = {{"a/b/keep", "k"}, {"a/bc/keep", "k"}};
    PutRemote(before);
    Connect();
    // The answer is matched against the end of the folder's name, so it fits "a/b" but neither
    // "a/bc" nor "a/b/c". That "a/b/c" is skipped too must therefore follow from its parent, not
    // from an answer of its own.
    User.SkipsFolder = "a/b";
    Enqueue("1", "1", "\\a\\");
    Enqueue("2", "2", "\\a\\b\\");
    Enqueue("3", "3", "\\a\\b\\c\\");
    Enqueue("4", "4", "\\a\\bc\\");
    Upload();

    EXPECT_THAT(Remote(), UnorderedElementsAre(Key("a/b/keep"), Key("a/bc/keep"), Key("a/1"), Key("a/bc/4")));
    EXPECT_THAT(LogText(), HasSubstr("Skipped Directory : a/b/c."));
    // Skipped entries count as dealt with and leave the queue, unlike those that fail.
    EXPECT_EQ(Queue.Count(), 0);
}

// A listing that leaves out dot files shows no dot folder, but the server enters it.
TEST_F(Uploading, ADotFolderThatTheListingLeavesOutMeetsTheFolderRule)
{
    PutRemote({{".well/x", "old"}});
    Connect();
    Server.On("LIST", {.Listing = ""});
    User.SkipsFolder = ".well";
    // With this answer the old content would be lost if the folder were taken for a new one or its
    // rule were passed over, so the last check can tell the difference.
    User.FileAnswer = FileAction::Overwrite;
    Enqueue("x", "new", "\\.well\\");
    Upload();

    EXPECT_THAT(User.AskedAbout, ElementsAre(".well"));
    EXPECT_EQ(Remote()[".well/x"], "old");
}

// The local file is always "abcdef", 6 bytes. "123456" has the same size and stays, "12345"
// differs and is replaced. For an append, "ab" is a start and gets "cdef"; "12" is not, so it
// stays and the entry remains queued; "1234567" is already longer, so nothing is sent and the
// entry is done.
TEST(UploadRules, EachRuleLeavesTheRightBytes)
{
    const struct {
        FileAction Answer;
        FileTree Before;
        std::string After;
        // When false, SIZE gives no number and the size has to come from the listing. In the last
        // case that must be the 3 bytes of "f": going by the 1 byte of "F" would send from offset
        // 1 and make "abcbcdef".
        bool SizeWorks = true;
        int Queued = 0;
    } cases[] = {
        {FileAction::Skip, {{"f", "old"}}, "old"},
        {FileAction::Overwrite, {{"f", "a longer one"}}, "abcdef"},
        {FileAction::OverwriteIfSizeDiffers, {{"f", "123456"}}, "123456"},
        {FileAction::OverwriteIfSizeDiffers, {{"f", "12345"}}, "abcdef"},
        {FileAction::Append, {{"f", "ab"}}, "abcdef"},
        {FileAction::Append, {{"f", "ab"}}, "abcdef", false},
        {FileAction::Append, {{"f", "12"}}, "12", true, 1},
        {FileAction::Append, {{"f", ""}}, "abcdef"},
        {FileAction::Append, {{"f", "1234567"}}, "1234567"},
        {FileAction::Append, {{"F", "12"}}, "abcdef"},
        {FileAction::Append, {{"F", "1"}, {"f", "abc"}}, "abcdef", false},
    };
    for (const auto& [answer, before, after, sizeWorks, queued] : cases) {
        Rig rig;
        rig.PutRemote(before);
        if (!sizeWorks)
            rig.Server.On("SIZE", {.Reply = "213 unknown"});
        rig.Connect();
        rig.User.FileAnswer = answer;
        rig.Enqueue("f", "abcdef");
        rig.Upload();
        EXPECT_EQ(rig.Remote()["f"], after) << rig.LogText();
        // The question also comes where the server has only "F": a name that differs just in case
        // counts as a match for asking, while the append then goes by the exact name.
        EXPECT_THAT(rig.User.AskedAbout, ElementsAre("f"));
        EXPECT_EQ(rig.Queue.Count(), queued) << after;
    }
}

// The rows from the connect are out of date here, and the new listing is wrong as well, so only
// what the server says right before each file can give the right result.
TEST_F(Uploading, ExistenceAndSizesAreThoseOfTheMoment)
{
    Connect();
    PutRemote({{"late", "ab"}, {".hidden", "ab"}});
    // The listing claims 1 byte for "late", which has 2, and leaves out ".hidden". Appending from
    // offset 1 would make "abbcd" instead of "abcd".
    Server.On("LIST", {.Listing = ListLine("late", false, 1)});
    Opts.LowerCase = true;
    User.FileAnswer = FileAction::Append;
    Enqueue("late", "abcd");
    Enqueue(".hidden", "abcd");
    // In lower case both names become "twice". The second entry must find the file that the first
    // one has just sent, and adds only "34" to its "ab".
    Enqueue("Twice", "ab");
    Enqueue("TWICE", "ab34");
    Upload();

    EXPECT_EQ(Remote(), (FileTree{{"late", "abcd"}, {".hidden", "abcd"}, {"twice", "ab34"}}));
    EXPECT_EQ(Server.Commands("APPE").size(), 3);
    EXPECT_THAT(User.AskedAbout, ElementsAre("late", ".hidden", "TWICE"));
}

TEST_F(Uploading, AnAnswerForAllHoldsForTheRunAndBeyondItOnlyWithAForcedChoice)
{
    PutRemote({{"a", "old"}, {"b", "old"}});
    Connect();
    User.ForAll = true;
    // Three runs: in each of the first two, "a" is asked about and the answer covers "b", but
    // isn't kept for the next run. In the third the forced action applies without a question, and
    // as the user's answer is Skip, only that run can write "new".
    for (const auto forced : {std::optional<FileAction>(), {}, {FileAction::Overwrite}}) {
        Opts.ForcedForFiles = forced;
        Enqueue("a", "new");
        Enqueue("b", "new");
        Upload();
    }
    EXPECT_THAT(User.AskedAbout, ElementsAre("a", "a"));
    EXPECT_EQ(Remote(), (FileTree{{"a", "new"}, {"b", "new"}}));
}

// Covers four kinds of failure in one run: a refused store, a folder that can't be entered, a
// local file that is gone, and one whose state can't be found out. Only the file that is gone
// leaves the queue, as there is nothing left to send.
TEST_F(Uploading, WhatFailsThreeTimesStaysQueuedAndTheRestGoesOn)
{
    Connect();
    Server.On("STOR bad", {.Reply = "553 No"});
    Server.On("CWD /locked/", {.Reply = "550 No"});
    Enqueue("bad", "1");
    Enqueue("in", "2", "\\locked\\");
    Enqueue("below", "3", "\\locked\\sub\\");
    Enqueue("gone", "4");
    Enqueue("good", "5");
    Enqueue("out of reach", "6");
    std::filesystem::remove_all(Local / "5");
    // A link to itself makes every lookup below it fail with an error other than "not found", so
    // the file must not be treated as deleted.
    std::filesystem::create_symlink("5", Local / "5");
    // Entry 3 is "gone". Each queued file has a numbered local folder of its own, as the paths in
    // the expected log show.
    std::filesystem::remove(Queue.Entries()[3].FullPath());
    Upload();

    EXPECT_EQ(Remote(), (FileTree{{"good", "5"}}));
    EXPECT_THAT(QueuedNames(), ElementsAre("bad", "in", "below", "out of reach"));
    EXPECT_EQ(Server.Commands("STOR bad").size(), 3);
    EXPECT_THAT(LogText(),
                AllOf(HasSubstr("$Given up: " + Local / "0/bad (553 No)"), HasSubstr("$Given up: " + Local / "2/below"),
                      HasSubstr("File Not Found " + Local / "3/gone")));

    Server.ClearScript();
    Upload();
    // "good" from the first run, and now "bad", "in" and "below". The entry behind the link to
    // itself still can't be read.
    EXPECT_EQ(Remote().size(), 4);
}

// Without a listing, SIZE has to tell which names are taken. The folder "fresh" is made by this
// run, so its "there" is new and raises no question, while the files found in the other two
// folders keep "old" under the default answer, Skip.
TEST_F(Uploading, AFolderThatCannotBeListedIsAskedBySize)
{
    PutRemote({{"there", "old"}, {"sub/there", "old"}});
    Connect();
    Server.On("LIST", {.Reply = "550 No"});
    for (const char* folder : {"\\", "\\sub\\", "\\fresh\\"}) {
        Enqueue("there", "new", folder);
        Enqueue("new", "new", folder);
    }
    Upload();

    EXPECT_THAT(User.AskedAbout, ElementsAre("there", "sub", "there"));
    EXPECT_EQ(Remote(), (FileTree{{"there", "old"},
                                  {"new", "new"},
                                  {"sub/there", "old"},
                                  {"sub/new", "new"},
                                  {"fresh/there", "new"},
                                  {"fresh/new", "new"}}));
}

TEST(UploadRules, AListingThatFailsOrIsCutShortOverwritesNothing)
{
    const std::function<void(FtpServer&)> cases[] = {
        [](FtpServer& server) {
            // The reply has the success code 226 and the listing is empty, so only its text tells
            // that the folder couldn't be read. Taken at face value, it would make "f" look free.
            server.On("LIST", {.Listing = "", .FinalReply = "226-Sorry, we were unable to read [.]\r\n226 0 matches"});
        },
        [](FtpServer& server) {
            server.Once("LIST", {.Reply = "425 No"});
            server.On("SIZE", {.Reply = "502 No"});
        },
    };
    for (const auto& arrange : cases) {
        Rig rig;
        rig.PutRemote({{"f", "old"}});
        rig.Connect();
        arrange(rig.Server);
        rig.Enqueue("f", "new");
        rig.Upload();
        EXPECT_THAT(rig.User.AskedAbout, ElementsAre("f"));
        EXPECT_EQ(rig.Remote()["f"], "old");
    }
}

// A listing that leaves out dot files shows nothing of them, so only SIZE's 550, in binary mode, shows that such a
// name is free. Some servers refuse SIZE in ASCII mode with that code, and the login after a listing that broke the
// connection lists nothing, which leaves the server in its own default mode.
TEST(UploadRules, ADotFileThatTheListingLeavesOutIsOverwrittenOnlyWhereSizeSaysItIsMissing)
{
    const std::function<void(FtpServer&)> cases[] = {
        [](FtpServer& server) {
            // The hook keeps the transfer type of the current connection. The greeting of a new
            // one sets it back to ASCII, and only "TYPE I" clears it, so a SIZE sent before that
            // gets a 550 that says nothing about the file.
            server.SetHook([ascii = true](const std::string& command, int) mutable -> FtpAction {
                if (command.starts_with(FtpServer::Greeting) || command.starts_with("TYPE"))
                    ascii = command != "TYPE I";
                if (ascii && command.starts_with("SIZE"))
                    return {.Reply = "550 SIZE not allowed in ASCII mode."};
                return {};
            });
            // These two breaks force reconnects, after which the transfer type must be set again
            // before the 550 of a SIZE may count as "missing".
            server.Once("SIZE .htaccess", {.CloseBefore = true});
            server.OnNth(2, "LIST", {.CloseBefore = true});
        },
        [](FtpServer& server) { server.On("SIZE", {.Reply = "502 Command not implemented."}); },
        // Measured again before the append.
        [](FtpServer& server) { server.OnNth(2, "SIZE .htaccess", {.Reply = "450 Not now."}); },
    };
    for (const auto& arrange : cases) {
        Rig rig;
        rig.PutRemote({{".htaccess", "the user's"}});
        rig.Connect();
        rig.User.FileAnswer = FileAction::Append;
        rig.Server.On("LIST", {.Listing = ""});
        arrange(rig.Server);
        rig.Enqueue(".htaccess", "new, and not what the server holds");
        rig.Upload();
        // Neither command may even be sent: a STOR would empty the user's file before any later
        // check could notice.
        EXPECT_THAT(rig.Server.Commands("STOR"), IsEmpty()) << rig.LogText();
        EXPECT_THAT(rig.Server.Commands("APPE"), IsEmpty());
        EXPECT_EQ(rig.Remote()[".htaccess"], "the user's");
    }
}

TEST_F(Uploading, AnAppendIsDoneOnlyWhenTheServerSaysSoAndTheSizeFits)
{
    PutRemote({{"failed", "12"}, {"growing", "12"}});
    Connect();
    User.FileAnswer = FileAction::Append;
    Enqueue("failed", "1234");
    Enqueue("growing", "1234");
    // The data arrives but the server reports an error at the end, so the entry has to stay queued
    // whatever size the file has by then.
    Server.On("APPE failed", {.FinalReply = "451 Write error"});
    Server.Once("APPE growing", {.Hold = true});
    WhenHeld([this] {
        // The append was worked out for "12" and carries "34". On top of "123" that makes "12334",
        // 5 bytes instead of 4, so the size gives it away, and the entry may be called done only
        // once "1234" is there.
        PutRemote({{"growing", "123"}});
        Server.Release();
    });
    Upload();

    EXPECT_THAT(QueuedNames(), ElementsAre("failed"));
    EXPECT_EQ(Remote()["growing"], "1234");
}

// The server's file is completed only where its end shows it to be the start of the local file: the server sends,
// from the offset that it agreed to, the local file's very bytes there and then ends. Bytes that repeat show that only
// where they are all of the file, or where the upload sent them itself. Anything else leaves the user's file as it
// is, and the entry queued.
TEST(UploadAppend, GoesOnlyOntoAStartThatTheServersFileShows)
{
    const std::string random = RandomBytes(1'000'000, 5);
    const std::string start = random.substr(0, 500'000);
    std::string lastByteOff = start;
    // Flips one bit of the last byte: the size and the 499'999 bytes before it still agree, so
    // only comparing up to the very end finds the difference.
    lastByteOff.back() ^= 1;
    const std::string zeros(1'000'000, '\0');
    // 400'000 random bytes and then a million zeros. A stump that ends within the zeros looks the
    // same at its end as many other files, so the comparison has to reach back into the random
    // part.
    const std::string zeroEnded = random.substr(0, 400'000) + zeros;
    const std::string notTheStart = "the server's file is not the start of the local one";
    // Captures by value, because the returned function is called long after the two references
    // have ended.
    const auto on = [](const std::string& command, const FtpAction& action) {
        return [=](FtpServer& server) { server.On(command, action); };
    };
    // The REST cases differ in what the server claims and what it does: a 200 instead of 350, a
    // 350 followed by data from byte 0, or data that starts 1 byte early or 7 late. In each of
    // them the bytes received don't prove a start, though the server's file is one.
    const struct {
        const char* Name;
        std::string Local;
        std::string Remote;
        /// Empty where the file is appended to.
        std::string Reason;
        std::function<void(FtpServer&)> Arrange = [](FtpServer&) {};
        // Two in the last case: the first append is cut after 200'000 zeros, which leaves 600'000
        // bytes, and the second completes them. That is allowed although the end is all zeros,
        // since this run sent them itself.
        std::size_t Appends = 1;
    } cases[] = {
        {"its start", random, start, ""},
        {"500 KB of other bytes", random, RandomBytes(500'000, 6), notTheStart},
        {"its start but for the last byte", random, lastByteOff, notTheStart},
        {"its start, where REST is refused", random, start, notTheStart, on("REST", {.Reply = "502 No"})},
        {"its start, where REST is not taken", random, start, notTheStart, on("REST", {.Reply = "200 REST not done"})},
        {"its start, sent from byte 0", random, start, notTheStart, on("REST", {.Reply = "350 Restarting."})},
        {"its start, sent from one byte early", random, start, notTheStart, on("REST", {.RestartShift = -1})},
        {"its start, sent from seven bytes late", random, start, notTheStart, on("REST", {.RestartShift = 7})},
        {"its start, which is not sent", random, start, notTheStart, on("RETR", {.Reply = "550 No"})},
        {"its start, broken off", random, start, notTheStart, on("RETR", {.BreakDataAfter = 1000})},
        {"3 KB of zeros onto zeros", zeros, zeros.substr(0, 3000), ""},
        {"600 KB of zeros onto zeros", zeros, zeros.substr(0, 600'000),
         "nothing shows that the server's file is the start of the local one"},
        {"its start, ending in 30 KB of zeros", zeroEnded, zeroEnded.substr(0, 430'000), ""},
        {"other bytes, ending in the same 30 KB of zeros", zeroEnded, RandomBytes(400'000, 7) + zeros.substr(0, 30'000),
         notTheStart},
        {"its start, whose append breaks off in its zeros", zeroEnded, zeroEnded.substr(0, 400'000), "",
         [](FtpServer& server) { server.Once("APPE", {.CutAfter = 200'000}); }, 2},
    };
    for (const auto& test : cases) {
        Rig rig;
        rig.PutRemote({{"f.bin", test.Remote}});
        rig.Connect();
        test.Arrange(rig.Server);
        rig.User.FileAnswer = FileAction::Append;
        rig.Enqueue("f.bin", test.Local);
        rig.Upload();

        const bool appends = test.Reason.empty();
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print up to a million random bytes
        // when it fails.
        EXPECT_TRUE(rig.Remote()["f.bin"] == (appends ? test.Local : test.Remote)) << test.Name << '\n'
                                                                                   << rig.LogText();
        EXPECT_EQ(rig.QueuedNames(), appends ? Strings{} : Strings{"f.bin"}) << test.Name;
        EXPECT_EQ(rig.Server.Commands("APPE").size(), appends ? test.Appends : 0) << test.Name;
        if (!appends) {
            EXPECT_THAT(rig.LogText(), HasSubstr("$Given up: " + rig.Local / "0/f.bin (" + test.Reason + ").\n"))
                << test.Name;
        }
    }
}

// Of the end of a stump of random bytes, 4 KiB are enough, and nothing is asked where there is no stump.
TEST_F(Uploading, TheComparisonCostsOnlyAFewKibibytesOfAStump)
{
    const std::string content = RandomBytes(1'000'000, 5);
    PutRemote({{"f", content.substr(0, 500'000)}});
    Connect();
    User.FileAnswer = FileAction::Append;
    Enqueue("f", content);
    Enqueue("g", "new");
    Upload();

    EXPECT_TRUE(Remote()["f"] == content);
    // 500'000 - 4'096 = 495'904. The single REST and RETR also show that nothing was fetched for
    // "g", which isn't on the server.
    EXPECT_THAT(Server.Commands("REST"), ElementsAre("REST 495904"));
    EXPECT_THAT(Server.Commands("RETR"), ElementsAre("RETR f"));
}

// STOR leaves 40'000 of the 300'000 bytes and six appends bring it to 280'000; the seventh sends
// the last 20'000, which is below the cut. That makes seven breaks, more than the five of
// Opts.Reconnects, so a break after progress must not use up the attempts.
TEST_F(Uploading, ItsOwnStumpIsCompletedHoweverOftenTheLineBreaks)
{
    Connect();
    Server.On("STOR", {.CutAfter = 40'000});
    Server.On("APPE", {.CutAfter = 40'000});
    Enqueue("big", Big, "\\sub\\");
    Upload();

    EXPECT_TRUE(Remote() == (FileTree{{"sub/big", Big}}));
    EXPECT_EQ(Server.Commands("APPE").size(), 7);
    EXPECT_THAT(User.AskedAbout, IsEmpty());
}

// In each case the upload has to start over with the whole file, because the server's copy or the
// local file is no longer what the broken transfer left. The older file is 1'000 bytes of "o",
// which is no start of Big, so an append to it would show in the result.
TEST(UploadResume, NothingIsAppendedToWhatMayNotBeItsOwnStump)
{
    const std::string older(1000, 'o');
    const std::map<std::string, std::function<void(Rig&)>> cases = {
        {"cut before the command", [](Rig& rig) { rig.Server.Once("STOR", {.CloseBefore = true}); }},
        {"the server refuses to append",
         [](Rig& rig) {
             rig.Server.Once("STOR", {.CutAfter = 5000});
             rig.Server.On("APPE", {.Reply = "451 Not permitted"});
         }},
        {"the server puts the older file back",
         [&](Rig& rig) {
             rig.Server.Once("STOR", {.CutAfter = 5000});
             // USER is the first step of the login after the break, so holding it opens a gap in
             // which files can change before the upload looks at them again.
             rig.Server.Once("USER", {.Hold = true});
             // The action runs during Upload(), after this lambda has returned. It may refer to
             // rig and older because both outlive that call.
             rig.WhenHeld([&] {
                 rig.PutRemote({{"f", older}});
                 rig.Server.Release();
             });
         }},
        {"the local file changes",
         [](Rig& rig) {
             rig.Server.Once("STOR", {.CutAfter = 5000});
             rig.Server.Once("USER", {.Hold = true});
             rig.WhenHeld([&] {
                 // One byte longer and with other content, so the stump on the server is no start
                 // of it.
                 PutFile(rig.Local / "0/f", RandomBytes(Big.size() + 1, 2));
                 rig.Server.Release();
             });
         }},
        {"the local file is rewritten, with its modification time put back",
         [](Rig& rig) {
             rig.Server.Once("STOR", {.CutAfter = 5000});
             rig.Server.Once("USER", {.Hold = true});
             rig.WhenHeld([&] {
                 const std::string path = rig.Local / "0/f";
                 const auto modified = std::filesystem::last_write_time(path);
                 // Size and modification time end up as they were, so a check of these two alone
                 // would complete the old stump with bytes of the new file.
                 ChangeInPlace(path, RandomBytes(Big.size(), 2));
                 std::filesystem::last_write_time(path, modified);
                 rig.Server.Release();
             });
         }},
        {"the server does not show the stump's end",
         [](Rig& rig) {
             rig.Server.Once("STOR", {.CutAfter = 5000});
             rig.Server.On("REST", {.Reply = "350 Restarting."});
         }},
        {"late data of the broken transfer arrives",
         [](Rig& rig) {
             rig.Server.Once("STOR", {.CutAfter = 5000});
             rig.Server.Once("APPE", {.Hold = true});
             rig.WhenHeld([&] {
                 // The stump had 5'000 bytes when the append was worked out. Adding the other
                 // 295'000 to 6'000 makes 301'000 bytes, with 1'000 of them twice.
                 rig.PutRemote({{"f", Big.substr(0, 6000)}});
                 rig.Server.Release();
             });
         }},
    };
    for (const auto& [name, arrange] : cases) {
        Rig rig;
        rig.PutRemote({{"f", older}});
        rig.Connect();
        rig.User.FileAnswer = FileAction::Overwrite;
        rig.Enqueue("f", Big);
        arrange(rig);
        rig.Upload();
        EXPECT_TRUE(rig.Remote()["f"] == FileContent(rig.Local / "0/f")) << name << '\n' << rig.LogText();
        // The overwrite was agreed to once, and the later tries for the same entry must not ask
        // again.
        EXPECT_EQ(rig.User.AskedAbout.size(), 1) << name;
    }
}

// Where no file was there when the rule was applied, a file larger than all that the upload sent came from elsewhere
// during the reconnect, and the rule applies to it as to any file found at the target.
TEST_F(Uploading, AFileWrittenAtTheTargetDuringAReconnectMeetsTheExistsRule)
{
    // 301'000 bytes, more than the 300'000 that the upload could have sent at all, so this can't
    // be its own stump.
    const std::string theirs = RandomBytes(Big.size() + 1000, 6);
    Connect();
    Enqueue("f", Big);
    Server.Once("STOR", {.CutAfter = 5000});
    Server.Once("USER", {.Hold = true});
    WhenHeld([&] {
        PutRemote({{"f", theirs}});
        Server.Release();
    });
    Upload();

    // At the start there was no file and so no question; this one can only come from after the
    // reconnect. The default answer, Skip, then keeps the other file.
    EXPECT_THAT(User.AskedAbout, ElementsAre("f"));
    EXPECT_TRUE(Remote()["f"] == theirs);
}

// The entry must be found by its identity, not by the row it had when its transfer began.
TEST_F(Uploading, TheEntryThatWasSentLeavesTheQueueWhereverItStands)
{
    Connect();
    for (const char* name : {"a", "b", "c", "d"})
        Enqueue(name, name);
    Server.Once("STOR a", {.Hold = true});
    Server.On("STOR d", {.Reply = "553 No"});
    WhenHeld([this] {
        // Sorted downwards, the queue is d, c, b, a while "a" is being sent. Row 1 is then "c",
        // which is removed and must not go up, and "a" has moved from the first row to the last.
        Queue.Sort(UploadQueue::NameColumn, false);
        Queue.Remove(Queue.IdsAt({1}));
        Server.Release();
    });
    Upload();

    EXPECT_EQ(Remote(), (FileTree{{"a", "a"}, {"b", "b"}}));
    EXPECT_THAT(QueuedNames(), ElementsAre("d"));
}

// A cancel ends the whole run, so "g" stays queued as well although nothing stands in its way. It
// opens even with a forced action set, as nothing was answered for all before.
TEST_F(Uploading, CancelInTheExistsDialogChangesNothingAndReconnects)
{
    PutRemote({{"w/f", "old"}});
    Connect("/w");
    Opts.ForcedForFiles = FileAction::Overwrite;
    User.FileAnswer = std::nullopt;
    Enqueue("f", "new");
    Enqueue("g", "new");
    Upload();

    // The reconnect may still be under way when Upload() returns, and the rows are checked only
    // after it.
    ASSERT_TRUE(WaitUntil([this] { return Link.State.Connected; }));
    EXPECT_EQ(Remote(), (FileTree{{"w/f", "old"}}));
    EXPECT_THAT(QueuedNames(), ElementsAre("f", "g"));
    EXPECT_THAT(RowNames(), ElementsAre("..", "f"));
    EXPECT_THAT(LogText(), HasSubstr("Upload canceled by user.\nReconnect (5)."));
}

TEST_F(Uploading, AConnectionTakenUpElsewhereDuringTheQuestionMisplacesNothing)
{
    PutRemote({{"w/f", "old"}});
    Connect("/w");
    User.FileAnswer = FileAction::Overwrite;
    // While the question is open the line drops, and the refused CWD leaves the new connection in
    // "/" instead of "/w". The answer must still apply to /w/f; a STOR without entering the folder
    // again would create /f.
    User.Meanwhile = [this] {
        Server.Once("CWD", {.Reply = "450 Not now"});
        Server.DropConnections();
        // ASSERT_TRUE leaves only this lambda, so the upload goes on and the checks after it still
        // run.
        ASSERT_TRUE(WaitUntil([this] { return Link.Folder.CurrentRemoteDir() == "/" && Link.Connection.IsUsable(); }));
    };
    Enqueue("f", "new");
    Upload();
    EXPECT_EQ(Remote(), (FileTree{{"w/f", "new"}}));
}

TEST_F(Uploading, AFullQueueGoesUpInOneRun)
{
    FileTree tree;
    for (int i = 0; i < 10'000; ++i)
        tree["site/" + std::to_string(i % 20) + "/" + std::to_string(i)] = std::to_string(i);
    PutTree(Local.Path(), tree);
    QueueTools.AddPaths({Local / "site"});
    ASSERT_EQ(Queue.Count(), 10'000);
    Connect();
    Upload();

    EXPECT_TRUE(Remote() == tree);
    EXPECT_EQ(Queue.rowCount(), 0);
}

namespace {

/// A change of the local file's content while the server holds the transfer after its first half million bytes.
struct LocalChange {
    const char* Name;
    // Gets the number of changes still to come, this one included, so it counts down to 1 and each
    // change gives different content.
    std::function<std::string(int)> NthContent;
};

// With n = 3, 2, 1 the file has 4, 3 and 2 million bytes. Each version is still a start of Large,
// so comparing bytes with the server's copy alone wouldn't show that the file changed.
const LocalChange Shrinks = {"shrinks", [](int n) { return Large.substr(0, 1'000'000 * (n + 1)); }};
const LocalChange IsRewritten = {"is rewritten in place", [](int n) { return RandomBytes(Large.size(), 10 + n); }};

// Acts on one hold and then arms itself for the next until times is used up. It keeps a reference
// to change, which has to live until the run ends, while path is a local and is therefore copied.
void ChangeWhileHeld(Rig& rig, const LocalChange& change, int times)
{
    const std::string path = rig.Local / "0/f";
    rig.WhenHeld([&rig, &change, times, path] {
        ChangeInPlace(path, change.NthContent(times));
        rig.Server.Release();
        if (times > 1)
            ChangeWhileHeld(rig, change, times - 1);
    });
}

} // namespace

// What was read of a file that changed meanwhile is partly one version and partly another. It is not called sent, and
// once the file keeps still it goes up whole on the next try.
TEST(UploadChange, AFileThatChangedWhileItWasSentGoesUpWholeOnceItKeepsStill)
{
    // The change comes during the first store, during the completion of the upload's own stump, or
    // during an append to an older file. Held names the command that stalls, and since it stalls
    // only once, the next try can finish.
    const struct {
        LocalChange Change;
        const char* Held;
        std::function<void(Rig&)> Arrange = [](Rig&) {};
    } cases[] = {
        {{"shrinks below what was read", [](int) { return Large.substr(0, 100'000); }}, "STOR"},
        {IsRewritten, "STOR"},
        {{"grows", [](int) { return RandomBytes(Large.size() + 1'000'000, 4); }}, "STOR"},
        {{"is rewritten while its stump is completed", IsRewritten.NthContent},
         "APPE",
         [](Rig& rig) { rig.Server.Once("STOR", {.CutAfter = 2'000'000}); }},
        {{"is rewritten while it is appended to the older file", IsRewritten.NthContent},
         "APPE",
         [](Rig& rig) {
             rig.PutRemote({{"f", Large.substr(0, 1'000'000)}});
             rig.User.FileAnswer = FileAction::Append;
         }},
    };
    for (const auto& [change, held, arrange] : cases) {
        Rig rig;
        // Done before the connect, so that in the last case the older file is already on the
        // server when its rows are listed.
        arrange(rig);
        rig.Connect();
        rig.Enqueue("f", Large);
        rig.Server.Once(held, {.StallAfter = 500'000});
        ChangeWhileHeld(rig, change, 1);
        rig.Upload();

        const std::string path = rig.Local / "0/f";
        EXPECT_TRUE(rig.Remote()["f"] == FileContent(path)) << change.Name << '\n' << rig.LogText();
        EXPECT_EQ(rig.Queue.Count(), 0) << change.Name;
        EXPECT_THAT(rig.LogText(), HasSubstr("$Not sent: " + path + " (it changed while it was being sent).\n"))
            << change.Name;
    }
}

// What the server holds then is parts of several versions, whose end may be the local file's there. The upload
// removes such a copy, over an older file too, so that no later run takes it for a start of the file. Where the
// server's file may still be the older one, as on a server that stores under a hidden name until the end, it stays.
TEST(UploadChange, AFileThatKeepsChangingWhileItIsSentStaysQueuedAndLeavesNoCopyOfItsOwn)
{
    // OlderKept and RemovalRefused are the two cases in which a copy stays on the server: in the
    // first the upload must not try to delete it, in the second it tries and is refused.
    const struct {
        const char* Name;
        bool Older = false;
        bool OlderKept = false;
        bool RemovalRefused = false;
    } befores[] = {{"onto nothing"},
                   {"over an older file", true},
                   {"over an older file that the server keeps until the end", true, true},
                   {"onto nothing, where DELE is refused", false, false, true}};
    for (const LocalChange& change : {Shrinks, IsRewritten}) {
        for (const auto& before : befores) {
            const std::string trace = std::string(change.Name) + ' ' + before.Name;
            Rig rig;
            if (before.Older)
                rig.PutRemote({{"f", "older"}});
            if (before.OlderKept) {
                // The first look at the target after a broken store finds the older file as it was.
                rig.Server.SetHook([&rig](const std::string& command, int) {
                    // Waits for the first STOR, then puts the older file back just before the
                    // server measures it. The empty action lets the server answer SIZE itself,
                    // with the 5 bytes of "older".
                    if (command == "SIZE f" && !rig.Server.Commands("STOR").empty())
                        PutFile(rig.Server.Root() / "f", "older");
                    return FtpAction{};
                });
            }
            rig.Connect();
            rig.User.FileAnswer = FileAction::Overwrite;
            rig.Enqueue("f", Large);
            // Every store stalls here, not only the first, so that each of the MostTries tries
            // meets one change of the file.
            rig.Server.On("STOR", {.StallAfter = 500'000});
            if (before.RemovalRefused)
                rig.Server.On("DELE", {.Reply = "550 Not permitted"});
            ChangeWhileHeld(rig, change, Batch::MostTries);
            rig.Upload();

            const std::string path = rig.Local / "0/f";
            EXPECT_THAT(rig.QueuedNames(), ElementsAre("f")) << trace;
            EXPECT_EQ(rig.Server.Commands("STOR").size(), Batch::MostTries) << trace;
            EXPECT_THAT(rig.LogText(), HasSubstr("$Given up: " + path + " (it changed while it was being sent).\n"))
                << trace;
            if (before.OlderKept || before.RemovalRefused) {
                EXPECT_THAT(rig.Remote(), Contains(Key("f"))) << trace;
                // One removal for each try, as each leaves a mixed copy of its own, and none where
                // the file may still be the user's older one.
                EXPECT_EQ(rig.Server.Commands("DELE").size(), before.OlderKept ? 0 : Batch::MostTries) << trace;
                EXPECT_THAT(
                    rig.LogText(),
                    HasSubstr("$Left on the server: /f (it may hold parts of different versions of " + path + ").\n"))
                    << trace;
                // The second run below needs a server without "f", which these two cases don't
                // have.
                continue;
            }
            EXPECT_THAT(rig.Remote(), IsEmpty()) << trace << '\n' << rig.LogText();
            EXPECT_THAT(rig.LogText(),
                        HasSubstr("$Removed from the server: /f (parts of different versions of " + path + ").\n"))
                << trace;

            // The file keeps still now, and there is nothing to append it to.
            rig.Server.ClearScript();
            // If a mixed copy were still there, this answer would compare and perhaps complete it.
            // With nothing there, the file goes up whole.
            rig.User.FileAnswer = FileAction::Append;
            rig.Upload();
            EXPECT_TRUE(rig.Remote()["f"] == FileContent(path)) << trace;
            EXPECT_EQ(rig.Queue.Count(), 0) << trace;
        }
    }
}

namespace {

/// Takes from this thread, while it lives, the rights by which root reads any file.
class WithoutReadingRights
{
public:
    // Calls the kernel directly, since the C library has no wrapper for these two calls. If either
    // fails, Dropped stays false and the rights are as before.
    WithoutReadingRights()
    {
        if (syscall(SYS_capget, &Header, Saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {Saved[0], Saved[1]};
        for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[right / 32].effective &= ~(1U << right % 32);
        Dropped = syscall(SYS_capset, &Header, reduced) == 0;
    }
    ~WithoutReadingRights()
    {
        if (Dropped)
            syscall(SYS_capset, &Header, Saved);
    }
    // A copy would restore the rights a second time, perhaps while the first object still counts
    // on their absence.
    WithoutReadingRights(const WithoutReadingRights&) = delete;
    WithoutReadingRights& operator=(const WithoutReadingRights&) = delete;

private:
    // The 0 stands for the calling thread. Version 3 is the layout with two data words, hence the
    // arrays of two.
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Saved[2] = {};
    bool Dropped = false;
};

} // namespace

TEST_F(Uploading, AFileThatCannotBeReadIsGivenUpWithTheSystemsReason)
{
    Connect();
    Enqueue("locked", "secret");
    const std::string path = Local / "0/locked";
    // Comes after the file is queued. Mode 0 shuts out even the owner, but not root with its full
    // rights, which is why the next object is needed.
    chmod(path.c_str(), 0);
    // Lives until the end of the test body, so the rights are back before the fixture removes its
    // folders.
    const WithoutReadingRights asAnyUser;
    // Tries it out instead of checking for root, because dropping the rights may have failed
    // without a word.
    if (const TDescriptor readable(open(path.c_str(), O_RDONLY | O_CLOEXEC)); readable)
        GTEST_SKIP() << "this process reads a file that nobody may read";
    Upload();

    EXPECT_THAT(QueuedNames(), ElementsAre("locked"));
    // The local file is opened before any STOR is sent; otherwise the server would be left with an
    // empty file.
    EXPECT_THAT(Server.Commands("STOR"), IsEmpty());
    EXPECT_THAT(LogText(), HasSubstr("$Given up: " + path + " (426 Unable to open local file " + path +
                                     ": Permission denied).\n"));
}
