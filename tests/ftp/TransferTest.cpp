/*
 * Checks uploads and downloads against the scripted server, in active and passive mode: whole
 * files, cut and resumed ones, failures on either side, and connections from the wrong address.
 * Prepare puts the content at the source and clears the target, an FtpAction tells the server how
 * to misbehave, and Run returns the client's verdict. Where the server holds back, a timer set by
 * When or WhenHolding acts from within the event loop that Run is turning, so it has to be set
 * before Run. ExpectInStep then shows that no reply of the failed transfer was left for the next
 * command.
 */
#include "tests/ftp/ClientFixture.h"
#include "tests/support/Loopback.h"

#include <filesystem>

#include <poll.h>

namespace fs = std::filesystem;

namespace {

constexpr auto Get = &TFtpClient::BeginGet;
constexpr auto Put = &TFtpClient::BeginPut;

/// A reply to PASV that names the port of the socket, on loopback.
std::string PassiveReplyFor(const TDescriptor& port)
{
    const auto number = PortOf(port);
    return "227 (127,0,0,1," + std::to_string(number / 256) + ',' + std::to_string(number % 256) + ')';
}

class Transfer : public ScriptedFixture
{
protected:
    /// Leaves the content only where the transfer takes it from, and returns the path of its target.
    std::string Prepare(TFtpClient::StartOperation start)
    {
        // Just these two starts count as uploads here; another upload passed in would be prepared
        // as a download.
        const bool upload = start == Put || start == &TFtpClient::BeginSessionPut;
        PutFile(upload ? Local / "file" : Server.Root() / "file", Content);
        const std::string target = upload ? Server.Root() / "file" : Local / "file";
        // Without this, the result of an earlier transfer could pass for that of a new one.
        fs::remove(target);
        return target;
    }

    void ExpectWhole(TFtpClient::StartOperation start)
    {
        const std::string target = Prepare(start);
        ASSERT_EQ(Run(start), 0) << Client.ErrorMessage();
        // Compared as a bool, because a failing EXPECT_EQ would print both contents.
        EXPECT_TRUE(FileContent(target) == Content);
    }

    void OnTransfer(const FtpAction& action)
    {
        Server.On("RETR", action);
        Server.On("STOR", action);
    }

    std::string Content = RandomBytes(600'000);
};

class BothModes : public Transfer, public WithParamInterface<bool>
{
protected:
    BothModes()
    {
        if (GetParam())
            UsePassiveMode();
    }
};

INSTANTIATE_TEST_SUITE_P(, BothModes, Bool(), [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_P(BothModes, MovesFilesOfAnySizeInSmallBlocks)
{
    LogIn();
    // An empty file, a single byte, one full step of an upload and of a download, and the sizes at
    // and just past 256 KiB. An upload of 2048 bytes, for instance, needs at least two steps, as
    // one step is at most 1514.
    for (const std::size_t size : {0, 1, 1514, 2048, 256 * 1024, 256 * 1024 + 1}) {
        Content = RandomBytes(size);
        for (const auto& [start, block] : {std::pair(Get, 2048), {Put, 1514}}) {
            std::int64_t last = 0;
            Client.OnProgress = [&, block = block](std::int64_t count, bool&) {
                EXPECT_LE(count - last, block);
                last = count;
            };
            ExpectWhole(start);
            // The last report must reach the full size; for an empty file it is 0.
            EXPECT_EQ(last, size);
            EXPECT_THAT(Log.back(), MatchesRegex("! " + std::to_string(size) +
                                                 R"( bytes received/sent in [0-9]+ seconds( \([0-9]+ Bytes/sec\))?)"));
        }
    }
}

TEST_P(BothModes, RepliesAndDataComeInAnyOrder)
{
    LogIn();
    // Lets the server go on every 20 ms, whatever it is holding at the time. Without it, the late
    // connection and the stalled data below would never come.
    QTimer release;
    release.callOnTimeout([this] { Server.Release(); });
    release.start(20);
    OnTransfer({.ConnectLate = true});
    ExpectWhole(Get);
    ExpectWhole(Put);
    // The final reply overtakes most of the data, so the client has to read on until the data
    // connection ends.
    Server.On("RETR", {.FinalReplyFirst = true, .StallAfter = 1000});
    ExpectWhole(Get);
    OnTransfer({.CloseAfter = true});
    ExpectWhole(Get);
    // The server closes the control connection after the transfer, and the client learns of it
    // from the event loop. LogIn before that would fail as already connected.
    ASSERT_TRUE(WaitUntil([&] { return !Client.IsConnected(); }));
    LogIn();
    ExpectWhole(Put);
}

TEST_P(BothModes, CloseAtAnyStepIsAFailureUntilQuit)
{
    Client.HostDirName = "/";
    // The session sends USER, PASS, CWD, TYPE, PORT or PASV, RETR or STOR, and QUIT, numbered from
    // 0, so QUIT has index 6. HostDirName is set above so that there is a CWD.
    constexpr int quit = 6;
    for (const auto start : {&TFtpClient::BeginSessionGet, &TFtpClient::BeginSessionPut}) {
        for (const FtpAction& action : {FtpAction{.CloseBefore = true}, {.CloseUnanswered = true}}) {
            for (int cut = 0; cut <= quit; ++cut) {
                Server.ClearCommands();
                Server.SetHook([=](const std::string&, int index) { return index == cut ? action : FtpAction{}; });
                Prepare(start);
                // By the time of QUIT the file has been transferred, and a close there is what was
                // asked for.
                EXPECT_EQ(Run(start), cut == quit ? 0 : 426) << Server.Commands().back();
                EXPECT_FALSE(Client.IsConnected());
            }
        }
    }
}

TEST_P(BothModes, CutTransferFailsAndCanBeCompleted)
{
    Server.Once("RETR", {.CutAfter = 300'000});
    Server.Once("STOR", {.CutAfter = 300'000});
    LogIn();
    Prepare(Get);
    EXPECT_EQ(Run(Get), 426);
    EXPECT_TRUE(Client.TransferStarted());
    // What was counted is what reached the disk, so the size of the local file is a valid point to
    // resume from.
    EXPECT_EQ(Client.TransferredBytes(), fs::file_size(Local / "file"));
    // The cut has also ended the control connection, so this Get cannot start. Even so, it clears
    // the flag of the transfer before.
    EXPECT_FALSE(Client.Get());
    EXPECT_FALSE(Client.TransferStarted());
    LogIn();
    EXPECT_TRUE(Client.RestGet());
    EXPECT_TRUE(FileContent(Local / "file") == Content);

    // The upload reads the local file that the resumed download has just completed, so these two
    // halves cannot change places.
    EXPECT_EQ(Run(Put), 426);
    LogIn();
    // The server holds the first 300,000 bytes. Append sends what follows them, and a wrong offset
    // would leave a gap or a repetition.
    Client.RestartOffset = 300'000;
    EXPECT_TRUE(Client.Append());
    EXPECT_TRUE(FileContent(Server.Root() / "file") == Content);
}

TEST_P(BothModes, FailureOnOurSideCountsThoughTheServerSays226)
{
    LogIn();
    OnTransfer({.FinalReply = "226 Fine"});
    std::string errorMessage;
    // Demands the client's own note exactly once and the server's 226 in the log as well: the
    // reply has to be read although the transfer has already failed, or it would answer the next
    // command.
    const auto expectFailure = [&](TFtpClient::StartOperation start, const Matcher<std::string>& note) {
        Log.clear();
        EXPECT_NE(Run(start), 0);
        // Saved here, because the SIZE in ExpectInStep replaces the message.
        errorMessage = Client.ErrorMessage();
        EXPECT_THAT(Log, AllOf(Contains(note).Times(1), Contains("< 226 Fine")));
        ExpectInStep();
    };
    Client.OnProgress = [](std::int64_t count, bool& abort) { abort = count > 5000; };
    for (const auto start : {Get, Put}) {
        Prepare(start);
        expectFailure(start, "! Abort requested");
    }
    // Otherwise this handler would abort the larger transfers below before they reach their own
    // failure.
    Client.OnProgress = nullptr;

    Client.LocalFileName = "/proc/self/mem"; // opens, and fails at the first read
    expectFailure(Put, "! Error reading file");
    Client.LocalFileName = "/dev/full";
    // The large content fails while it is being written. The short one fits into a buffer, so its
    // error appears only at the flush, which must count too.
    for (const std::string& content : {Content, std::string("fails only when flushed")}) {
        PutFile(Server.Root() / "file", content);
        expectFailure(Get, "! Error writing local file: No space left on device");
        EXPECT_EQ(errorMessage, "426 Error writing local file: No space left on device");
    }

    OnTransfer({.FinalReply = "226 Fine", .StallAfter = 5, .BreakDataAfter = 5});
    // The reset comes once the client has read from the data connection, which it has then surely taken.
    When([this] { return Client.TransferredBytes() == 5 && Server.IsHolding(); }, [this] { Server.Release(); });
    Client.LocalFileName = Local / "file";
    expectFailure(Get, "! Data: Receive error 10054");
    Server.On("STOR", {.FinalReply = "226 Fine", .BreakDataAfter = 5});
    // An endless source, so that the upload cannot finish before the reset takes effect.
    Client.LocalFileName = "/dev/zero";
    expectFailure(Put, HasSubstr("bytes received/sent"));
}

TEST_P(BothModes, ServersVerdictEndsTheTransfer)
{
    LogIn();
    for (const auto& [start, note] : {std::pair(Get, "! RETR/LIST/NLST Failed"), {Put, "! STOR Failed"}}) {
        Prepare(start);
        // A preliminary reply after the first one is no success, and what follows it is left to no later command.
        for (const auto& [verdict, error] : {std::pair("451 Bad", 451), {"125 Still going\r\n451 Bad", 125}}) {
            // The verdict has to come through whether or not the server provides any data.
            for (const bool withhold : {false, true}) {
                OnTransfer({.FinalReply = verdict, .WithholdData = withhold});
                Log.clear();
                EXPECT_EQ(Run(start), error) << verdict;
                EXPECT_THAT(Log, Contains(note).Times(1)) << verdict;
                ExpectInStep();
            }
        }
    }
}

// The local file may be created or emptied only once the server has agreed to send. A refusal, or
// a close before the answer, must leave an existing file intact and create no new one.
TEST_P(BothModes, RefusedDownloadLeavesTheDiskAsItWas)
{
    LogIn();
    EXPECT_EQ(Run(Get), 550);
    EXPECT_FALSE(fs::exists(Local / "file"));
    PutFile(Local / "file", "my only copy");
    EXPECT_EQ(Run(Get), 550);
    Server.Once("RETR", {.CloseBefore = true});
    EXPECT_EQ(Run(Get), 426);
    EXPECT_FALSE(Client.TransferStarted());
    EXPECT_EQ(FileContent(Local / "file"), "my only copy");
}

TEST_F(Transfer, WhatFailsLocallyNeverReachesTheServer)
{
    LogIn();
    // With the system's reason, which tells a missing file from a folder in its place.
    for (const auto& [path, reason] :
         {std::pair(Local / "no/file", "No such file or directory"), {Local.Path(), "Is a directory"}}) {
        Client.LocalFileName = path;
        // A download reports 550 and the bare message, an upload 426 with the code in front of the
        // text.
        EXPECT_EQ(Run(Get), 550);
        EXPECT_EQ(Client.LastReply(), "Unable to open local file " + path + ": " + reason);
        EXPECT_EQ(Client.ErrorMessage(), Client.LastReply());
        EXPECT_EQ(Run(Put), 426);
        EXPECT_EQ(Log.back(), "! 426 Unable to open local file " + path + ": " + reason);
    }
    Client.OnReadyToTransmit = [](bool& cancel) { cancel = true; };
    EXPECT_EQ(Run(Put), 426);
    EXPECT_EQ(Client.ErrorMessage(), "426 Transmit cancelled by application");
    Client.LocalFileName = "";
    EXPECT_EQ(Run(Get), 500);
    // PORT goes out before the local file is tried, but neither RETR nor STOR may follow a local
    // failure.
    EXPECT_THAT(Server.Commands(), Each(StartsWith("PORT 127,0,0,1,")));
}

// What is read of a file that changes meanwhile is partly one version and partly another, or neither whole: the
// server must not be told that this is the file.
TEST_F(Transfer, AnUploadBreaksOffWhereItsFileChangesMeanwhile)
{
    // Large enough that the client is still reading the file when the server stalls after 300,000
    // bytes. A small file might already have been read completely, and the change would go
    // unnoticed.
    Content = RandomBytes(8'000'000);
    const struct {
        const char* Name;
        std::string Changed;
        bool Append = false;
    } cases[] = {
        {"shrinks", Content.substr(0, 100'000)},
        {"is rewritten in place", RandomBytes(Content.size(), 2)},
        {"grows", RandomBytes(Content.size() + 1'000'000, 3)},
        {"is rewritten in place while it is appended", RandomBytes(Content.size(), 4), true},
    };
    LogIn();
    for (const auto& change : cases) {
        Prepare(Put);
        Client.RestartOffset = change.Append ? 1'000'000 : 0;
        Server.Once(change.Append ? "APPE" : "STOR", {.StallAfter = 300'000});
        // The client is in the middle of the upload while the server holds, so the change surely
        // falls between two reads. The release then lets it run into the changed file.
        WhenHolding([&] {
            ChangeInPlace(Local / "file", change.Changed);
            Server.Release();
        });
        Log.clear();
        EXPECT_EQ(Run(change.Append ? &TFtpClient::BeginAppend : Put), 426) << change.Name;
        EXPECT_EQ(Client.ErrorMessage(), "426 The local file changed while it was being sent") << change.Name;
        EXPECT_THAT(Log, Contains("! The local file changed while it was being sent")) << change.Name;
        // No 226 may be read, since it would mean that the server took the mixture for a complete
        // file.
        EXPECT_THAT(Log, Not(Contains(StartsWith("< 226")))) << change.Name;
        ExpectInStep();
    }
}

TEST_F(Transfer, OffsetCountsOnlyWhereTheServerAgreedAndNeverOutlivesATransfer)
{
    Client.RestartOffset = 100;
    // Not connected, so nothing is sent, but the offset is used up all the same. Left in place, it
    // would apply to a later transfer that never asked for it.
    EXPECT_FALSE(Client.Append());
    EXPECT_EQ(Client.RestartOffset, 0);
    LogIn();
    Prepare(Get);
    // There is no local file to continue, so this becomes a plain download without REST.
    EXPECT_TRUE(Client.RestGet());
    EXPECT_THAT(Server.Commands("REST"), IsEmpty());

    // Only 350 takes an offset. After any other answer no transfer follows, and neither file is touched.
    PutFile(Local / "file", "stump");
    Server.ClearCommands();
    for (const char* refusal : {"200 Ignored", "202 Superfluous", "450 Not now", "502 No"}) {
        Server.On("REST", {.Reply = refusal});
        // With this option set alone, the offset is the size of the local file, and "stump" gives
        // 5. With ftpNoAutoResumeAt the RestartOffset of 7 is used instead.
        Client.Options = {ftpAcceptLF};
        EXPECT_EQ(Run(&TFtpClient::BeginRestGet), std::stoi(refusal)) << refusal;
        Client.Options = {ftpAcceptLF, ftpNoAutoResumeAt};
        Client.RestartOffset = 7;
        EXPECT_EQ(Run(&TFtpClient::BeginRestGet), std::stoi(refusal)) << refusal;
        Client.RestartOffset = 100;
        EXPECT_EQ(Run(&TFtpClient::BeginRestPut), std::stoi(refusal)) << refusal;
        EXPECT_EQ(Client.RestartOffset, 0) << refusal;
        // The prefix "RE" covers REST and RETR alike, so the list also proves that no download
        // followed.
        EXPECT_THAT(Server.Commands("RE"), ElementsAre("REST 5", "REST 7", "REST 100")) << refusal;
        EXPECT_THAT(Server.Commands("STOR"), IsEmpty()) << refusal;
        Server.ClearCommands();
    }
    EXPECT_EQ(FileContent(Local / "file"), "stump");
    EXPECT_TRUE(FileContent(Server.Root() / "file") == Content);
}

// A restart before the end of the local file has the bytes that the file holds sent again, and compares them. Where
// they differ, whether the server began elsewhere or the file is no start of this one, nothing is written.
TEST_F(Transfer, ARestartInsideTheLocalFileWritesNothingUnlessWhatItHoldsArrivesAgain)
{
    std::string altered = Content.substr(0, 300'000);
    // Lies behind the offset of 200,000 and inside the 300,000 bytes held locally, so the
    // comparison must come across it.
    altered[250'000] ^= 1;
    const std::tuple<const char*, std::string, bool, bool> cases[] = {
        {"honoured", Content.substr(0, 300'000), true, false},
        {"ignored", Content.substr(0, 300'000), false, true},
        {"another file's start", altered, true, true},
    };
    LogIn();
    for (const auto& [name, stump, honoured, diverges] : cases) {
        const std::string target = Prepare(Get);
        PutFile(target, stump);
        // The canned 350 promises a restart without carrying it out, and the file then arrives
        // from its first byte.
        Server.On("REST", honoured ? FtpAction{} : FtpAction{.Reply = "350 Restarting."});
        Client.Options = {ftpAcceptLF, ftpNoAutoResumeAt};
        // The local file reaches 100,000 bytes further than this. Those bytes must arrive again
        // and match before the first new one is written; on a mismatch the stump stays as it was.
        Client.RestartOffset = 200'000;
        EXPECT_EQ(Run(&TFtpClient::BeginRestGet), diverges ? 426 : 0) << name;
        EXPECT_EQ(Client.TransferDiverged(), diverges) << name;
        EXPECT_TRUE(FileContent(target) == (diverges ? stump : Content)) << name;
    }
    EXPECT_THAT(Server.Commands("REST"), Each(Eq("REST 200000")));
}

// A download that only compares writes nothing anywhere. It shows the remote file's end only where the server
// agreed to the offset, sent those very bytes and then ended; it breaks off at the first other byte.
TEST_P(BothModes, AComparisonWritesNothingAndHoldsOnlyForTheVeryBytesAtTheirPlace)
{
    // 600,000 - 4096 = 595,904.
    const std::int64_t offset = std::ssize(Content) - 4096;
    const std::string end = Content.substr(offset);
    std::string altered = end;
    altered[3000] ^= 1;
    const struct {
        const char* Name;
        FtpAction Rest;
        std::string Expected;
        bool Holds;
        bool Retrieves = true;
    } cases[] = {
        {"the very bytes", {}, end, true},
        {"one byte that differs", {}, altered, false},
        {"one byte short of the end", {}, end.substr(0, 4095), false},
        {"the offset not taken", {.Reply = "200 REST not done"}, end, false, false},
        {"the offset refused", {.Reply = "502 No"}, end, false, false},
        {"from the start of the file", {.Reply = "350 Restarting."}, end, false},
        {"one byte early", {.RestartShift = -1}, end, false},
        {"seven bytes late", {.RestartShift = 7}, end, false},
    };
    Prepare(Get);
    LogIn();
    for (const auto& test : cases) {
        Server.ClearCommands();
        Server.Once("REST", test.Rest);
        Client.Options = {ftpAcceptLF, ftpNoAutoResumeAt};
        Client.RestartOffset = offset;
        // The bytes that should arrive, with the place in the remote file where they start.
        Client.ExpectedData = {offset, test.Expected};
        const int error = Run(&TFtpClient::BeginRestGet);
        // All three conditions are needed. A remote file that ends early, for example, shows no
        // wrong byte but yields too small a count.
        EXPECT_EQ(error == 0 && !Client.TransferDiverged() && Client.TransferredBytes() == 4096, test.Holds)
            << test.Name;
        // At most one block of 2048 may come on top. Sent from the start, the file would bring
        // 600,000 bytes if the client did not break off.
        EXPECT_LE(Client.TransferredBytes(), 4096 + 2048) << test.Name;
        EXPECT_EQ(Server.Commands("RETR").size(), test.Retrieves ? 1 : 0) << test.Name;
        EXPECT_FALSE(fs::exists(Local / "file")) << test.Name;
        ExpectInStep();
    }
}

TEST_F(Transfer, UnusablePassiveReplyFailsOnlyThatTransfer)
{
    UsePassiveMode();
    LogIn();
    // Keeps the port occupied without listening, so connecting to it is refused. It has to live as
    // long as the reply that names the port is in use.
    const TDescriptor closed = ReservePort();
    const std::string closedPort = PassiveReplyFor(closed);
    for (const auto& [start, reply, error] : {std::tuple(Get, std::string("227 (1,2,3)"), 550),
                                              {Put, "200 OK", 426},
                                              {Get, closedPort, 550},
                                              {Put, closedPort, 550}}) {
        Prepare(start);
        Server.Once("PASV", {.Reply = reply});
        Server.On("RETR", {.Delay = 100ms, .Reply = "150 Waiting\r\n425 Nobody came"});
        EXPECT_THAT(Run(start), AnyOf(error, 425)) << reply; // 425 when this thread was held up for that long
        ExpectInStep();
    }
    // An upload connects before it sends STOR, so here it never gets that far. A download has its
    // RETR on the way by then, which is why RETR needs an answer above.
    EXPECT_THAT(Server.Commands("STOR"), IsEmpty());
}

TEST_F(Transfer, FailedDataConnectionLeavesEveryLaterCommandItsOwnReply)
{
    UsePassiveMode();
    Client.Timeout = 20;
    LogIn();
    const TDescriptor closed = ReservePort();
    const std::string closedPort = PassiveReplyFor(closed);
    // What the server sends for the RETR, and what it sends when the SIZE arrives, which may begin
    // with the belated end of the transfer.
    struct Case {
        std::string Retr;
        std::string Size = "213 4711";
    };
    // In the fourth case the 426 belongs to the RETR and must be skipped by the SIZE. In the last
    // two the 550 is the SIZE's own answer, although it looks like the failure of a transfer.
    const Case cases[] = {
        {"150 Waiting\r\n425 Nobody came"},
        {"150 Waiting\r\n426 Given up"},
        {"150 Waiting\r\n226 Sent to somebody"},
        {"150 Waiting", "426 Given up at the next command\r\n213 4711"},
        {"425 Nobody came"},
        {"150 Waiting"},
        {"150 Waiting", "550 No such file"},
        {"150 Waiting\r\n426 Given up", "550 No such file"},
    };
    PutFile(Server.Root() / "file", Content);
    for (const Case& answer : cases) {
        // Whether the refusal comes before the server's answer or after it.
        for (const auto delay : {0ms, 100ms}) {
            const std::string trace = answer.Retr + " / " + answer.Size + " after " + std::to_string(delay.count());
            Server.ClearCommands();
            Server.Once("PASV", {.Reply = closedPort});
            Server.Once("RETR", {.Delay = delay, .Reply = answer.Retr});
            Server.Once("SIZE", {.Reply = answer.Size});
            const int error = Run(Get);
            EXPECT_THAT(error, AnyOf(550, 425, 426)) << trace; // the server's verdict when it came first
            if (error == 550) {
                EXPECT_EQ(Client.ErrorMessage(), "Unable to establish data connection, error #10061") << trace;
            }

            const auto start = std::chrono::steady_clock::now();
            // The SIZE's own reply is its last line, and a refusal is as much its own as a success.
            const std::string sizeReply = answer.Size.substr(answer.Size.find_last_of('\n') + 1);
            EXPECT_EQ(Run(&TFtpClient::BeginSize), sizeReply.starts_with("213") ? 0 : 550) << trace;
            EXPECT_EQ(Client.LastReply(), sizeReply) << trace;
            // A shift by one reply could stay hidden in the SIZE, but would give the PWD a wrong
            // answer.
            EXPECT_EQ(Run(&TFtpClient::BeginPwd), 0) << trace;
            EXPECT_EQ(Client.ReplyDirName(), "/") << trace;
            ExpectWhole(Get);
            // Waiting for a reply that never comes would also get back in step, but far too late.
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << trace;
            // The client may neither send extra commands nor log in again to find its place.
            EXPECT_THAT(Server.Commands(), ElementsAre("PASV", "RETR file", "SIZE file", "PWD", "PASV", "RETR file"))
                << trace;
        }
    }
    EXPECT_EQ(Server.ConnectionsAccepted(), 1);
}

// The address that a 227 reply names could be anybody's: the data connection goes where the control connection goes.
TEST_F(Transfer, APassiveDataConnectionGoesToTheServersAddressWhateverTheReplyNames)
{
    UsePassiveMode();
    LogIn();
    const TDescriptor listener = ListenOnLoopback();
    const std::uint16_t port = PortOf(listener);
    Server.Once("PASV", {.Reply = "227 Entering Passive Mode (10,0,0,5," + std::to_string(port / 256) + ',' +
                                  std::to_string(port % 256) + ")."});
    Server.Once("RETR", {.Reply = "150 Opening\r\n226 Sent"});
    // The test plays the data server itself. It runs on the client's thread, so it polls without
    // waiting; a blocking accept would stop the event loop that makes the connection.
    When(
        [&] {
            pollfd waiting = {.fd = listener.Get(), .events = POLLIN, .revents = 0};
            return poll(&waiting, 1, 0) == 1;
        },
        [&] {
            // Closed at the end of the action, which marks the end of the file after one byte.
            const TDescriptor data(accept(listener.Get(), nullptr, nullptr));
            EXPECT_EQ(send(data.Get(), "x", 1, 0), 1);
        });
    EXPECT_EQ(Run(Get), 0) << Client.ErrorMessage();
    EXPECT_EQ(FileContent(Local / "file"), "x");
}

// A raw command takes any reply below 500, so that the end of a transfer which the server announced only after the
// client had given it up would pass for the command's own. What comes after such a raw command must not be shifted.
TEST_F(Transfer, ARawCommandAfterAFailedDataConnectionGetsItsOwnReply)
{
    UsePassiveMode();
    Client.Timeout = 20;
    LogIn();
    const TDescriptor closed = ReservePort();
    const std::string closedPort = PassiveReplyFor(closed);
    PutFile(Server.Root() / "file", Content);
    // The last one is given up without a word, and the raw command's reply is all that comes.
    for (const char* retr : {"150 Waiting\r\n226 Sent to somebody", "150 Waiting\r\n425 Nobody came",
                             "150 Waiting\r\n451 Given up", "150 Waiting"}) {
        Server.Once("PASV", {.Reply = closedPort});
        // The server answers only once the client has found that nothing listens at the port.
        Server.Once("RETR", {.Hold = true, .Reply = retr});
        EXPECT_EQ(Run(Get), FtpUnavailable) << retr;
        // The client gave up on its own, perhaps before the RETR had reached the server. Releasing
        // too early would find nothing to release.
        ASSERT_TRUE(WaitUntil([this] { return Server.IsHolding(); }));
        Server.Release();
        // The raw command is taken from LocalFileName, which is set back below for the next round.
        Client.LocalFileName = "MDTM /file";
        EXPECT_EQ(Run(&TFtpClient::BeginQuote), 0) << retr;
        // Success alone proves little, since the 226 of the abandoned transfer would count as one
        // too. Only the time stamp shows that the reply belongs to the MDTM.
        EXPECT_THAT(Client.LastReply(), MatchesRegex("213 [0-9]{14}")) << retr;
        Client.LocalFileName = Local / "file";
        ExpectInStep();
    }
}

TEST_F(Transfer, DataPortListensOnTheControlAddressAndDropsStrangers)
{
    LogIn();
    OnTransfer({.ConnectLate = true});
    for (const auto start : {Get, Put}) {
        WhenHolding([&] {
            unsigned high = 0, low = 0;
            // The PORT command carries the port in two bytes: 19,137 means 19 * 256 + 137 = 5001.
            sscanf(Server.Commands("PORT").back().c_str(), "PORT 127,0,0,1,%u,%u", &high, &low);
            EXPECT_FALSE(ConnectTo({INADDR_LOOPBACK + 1, static_cast<std::uint16_t>(high * 256 + low)}).IsOpen());
            const TDescriptor stranger = ConnectOnLoopback(high * 256 + low, INADDR_LOOPBACK + 1);
            EXPECT_TRUE(stranger.IsOpen());
            char byte = 0;
            // A recv of 0 means that the client has closed the stranger's connection. The server
            // connects only after the release, so the port must have stayed open for it.
            EXPECT_TRUE(WaitUntil([&] { return recv(stranger.Get(), &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0; }));
            Server.Release();
        });
        ExpectWhole(start);
    }
}

// The server's connection that is reset before the client takes it is still the server's, and the transfer fails for
// what became of it.
TEST_F(Transfer, AConnectionResetBeforeItIsTakenIsStillTheServers)
{
    LogIn();
    Server.On("PORT", {.ResetAtPort = true});
    // No second connection follows the one that was reset, so the outcome rests on that one alone.
    OnTransfer({.FinalReply = "226 Fine", .WithholdData = true});
    const std::pair<TFtpClient::StartOperation, Matcher<std::string>> cases[] = {
        {Get, "! Data: Receive error 10054"}, {Put, StartsWith("! 0 bytes received/sent")}};
    for (const auto& [start, note] : cases) {
        Prepare(start);
        Log.clear();
        EXPECT_NE(Run(start), 0);
        // Though the peer is already gone when the connection is taken, the client must not treat
        // it as a stranger's.
        EXPECT_THAT(Log, AllOf(Contains(note), Not(Contains(HasSubstr("Refused")))));
        ExpectInStep();
    }
}

TEST_F(Transfer, DataConnectionFromAnotherAddressIsNamedAndEndsTheTransferWithTheFinalReply)
{
    Client.Timeout = 20;
    LogIn();
    const auto finalReplyCame = [this] { return std::ranges::count(Log, "< 226 Transfer complete.") > 0; };
    constexpr std::uint32_t stranger = INADDR_LOOPBACK + 1;
    struct Case {
        FtpAction Action;
        int Error;
    };
    // A failure that the server reports itself takes precedence, so 425 and 426 are returned as
    // they are. After a 226 the client's own finding decides.
    const Case cases[] = {
        {{.FinalReply = "226 Sent", .DataFrom = stranger}, FtpUnavailable},
        {{.FinalReply = "425 No data connection", .DataFrom = stranger}, 425},
        {{.FinalReply = "426 Connection closed", .DataFrom = stranger}, 426},
        {{.ConnectLate = true, .FinalReplyFirst = true, .DataFrom = stranger}, FtpUnavailable},
    };
    for (const Case& refused : cases) {
        for (const auto start : {Get, Put}) {
            const std::string trace = refused.Action.FinalReply + (start == Get ? " Get" : " Put");
            Prepare(start);
            OnTransfer(refused.Action);
            // Such a stranger comes only after the server has said that all is sent.
            if (refused.Action.ConnectLate)
                When([&] { return Server.IsHolding() && finalReplyCame(); }, [this] { Server.Release(); });
            // Nothing has turned the event loop since the timer was set, so it cannot yet have
            // seen the old lines. Left in the log, the 226 of the round before would release the
            // stranger too early.
            Log.clear();
            const auto begin = std::chrono::steady_clock::now();
            EXPECT_EQ(Run(start), refused.Error) << trace;
            EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s) << trace;
            EXPECT_THAT(Client.ErrorMessage(), HasSubstr("127.0.0.2")) << trace;
            EXPECT_THAT(Log, Contains(HasSubstr("from 127.0.0.2")).Times(1)) << trace;
            ExpectInStep();
        }
    }

    // The server's own connection may come after its final reply.
    OnTransfer({.ConnectLate = true, .FinalReplyFirst = true});
    for (const auto start : {Get, Put}) {
        SCOPED_TRACE(start == Get ? "Get" : "Put");
        Log.clear();
        When([&] { return Server.IsHolding() && finalReplyCame(); }, [this] { Server.Release(); });
        const std::string target = Prepare(start);
        ASSERT_EQ(Run(start), 0) << Client.ErrorMessage();
        // Having said so first, the server may still be writing an upload.
        EXPECT_TRUE(WaitUntil([&] { return FileContent(target) == Content; }));
    }
}

TEST_F(Transfer, ListingGoesToTheDisplayLineByLine)
{
    LogIn();
    std::vector<std::string> lines;
    Client.OnDisplayFile = [&](const std::string& line) { lines.push_back(line); };
    // Sends the listing to OnDisplayFile, which is why the empty LocalFileName is accepted here.
    Client.DisplayFileFlag = true;
    Client.HostFileName = Client.LocalFileName = "";
    // The leading LF ends an empty line, while the blank line after "one" disappears in the run of
    // line ends. "three" is shown although nothing ends it.
    Server.On("LIST", {.Listing = "\none\r\n\r\ntwo\nthree"});
    EXPECT_TRUE(Client.Dir());
    EXPECT_THAT(lines, ElementsAre("", "one", "two", "three"));
    EXPECT_EQ(Server.Commands().back(), "LIST");
}

} // namespace
