/*
 * Runs the FTP client against a scripted server that holds, stalls, delays or trickles, and checks
 * how a wait for it ends: with a result, a time-out, an abort or the end of the application. A
 * test scripts the server first and then starts a request that returns only when the wait is over.
 * Client callbacks run during that wait, so handlers here open nested event loops, start further
 * requests or abort. The parameterized tests repeat whole sessions and interfere one event later
 * each time.
 */
#include "tests/ftp/ClientFixture.h"

#include <ctime>

namespace {

using Wait = ScriptedFixture;

TEST_F(Wait, SleepsThroughAStallAndGivesUp)
{
    PutFile(Server.Root() / "file", RandomBytes(5000));
    Server.On("PWD", {.Hold = true});
    Server.On("RETR", {.StallAfter = 3000});
    Server.On("LIST", {.WithholdData = true});
    Server.On("STOR", {.StallAfter = 0});
    for (const auto start :
         {&TFtpClient::BeginPwd, &TFtpClient::BeginGet, &TFtpClient::BeginDir, &TFtpClient::BeginPut}) {
        // The limit of one second is set only after the login, so it applies to the request under
        // test alone. Each round logs in again because the time-out drops the connection.
        Client.Timeout = 0;
        LogIn();
        Client.Timeout = 1;
        // An endless source keeps the upload from finishing before the stall is noticed. It comes
        // last in the list, so no other round sees the changed name.
        if (start == &TFtpClient::BeginPut)
            Client.LocalFileName = "/dev/zero";
        // clock() counts processor time, not elapsed time. A wait that polled without sleeping
        // would burn about a full second here and exceed the half second allowed.
        const std::clock_t before = std::clock();
        EXPECT_EQ(Run(start), 426);
        EXPECT_LT(std::clock() - before, CLOCKS_PER_SEC / 2) << "processor time";
        EXPECT_EQ(Client.ErrorMessage(), "426 Timeout");
        EXPECT_FALSE(Client.IsConnected());
    }
}

TEST_F(Wait, SlowTransferOutlastsTheTimeOut)
{
    LogIn();
    Client.Timeout = 2;
    PutFile(Server.Root() / "file", RandomBytes(30));
    // Thirty bytes, one every 100 ms, take about 3 seconds. That is longer than Timeout, but no
    // single pause comes near it.
    Server.On("RETR", {.Trickle = 100ms, .TrickleBytes = 1});
    EXPECT_EQ(Run(&TFtpClient::BeginGet), 0);

    // The system would take all of this at once, and then seem to do nothing for four seconds.
    const std::string content = RandomBytes(2'000'000);
    PutFile(Local / "file", content);
    Server.On("STOR", {.Trickle = 10ms, .TrickleBytes = 5000});
    std::int64_t largestLead = 0;
    Client.OnProgress = [&](std::int64_t count, bool&) {
        // The lead is what the client reports as sent minus what has reached the server's file.
        largestLead = std::max(largestLead, count - LocalFileSize(Server.Root() / "file"));
    };
    EXPECT_EQ(Run(&TFtpClient::BeginPut), 0);
    EXPECT_LT(largestLead, 1'000'000);
    EXPECT_TRUE(FileContent(Server.Root() / "file") == content);
}

TEST_F(Wait, TimeSpentInADialogIsNoTimeOut)
{
    LogIn();
    Client.Timeout = 2;
    Server.On("RN", {.Hold = true, .Reply = "350 Go on"});
    // The delay makes the client wait once more after the dialog, which gives a deadline that had
    // wrongly kept running the chance to strike.
    Server.On("RNTO", {.Delay = 200ms, .Reply = "250 Done"});
    // The nested loop lasts 2.2 seconds against a Timeout of 2, all of it inside the client's
    // wait.
    WhenHolding([&] {
        RunEventsFor(2200ms);
        Server.Release();
    });
    EXPECT_EQ(Run(&TFtpClient::BeginRename), 0);
}

TEST_F(Wait, EachCallReturnsTheResultOfItsOwnRequest)
{
    LogIn();
    std::vector<bool> inner;
    // The nested call blocks inside the outer one and is chosen to end the opposite way, so a
    // mixed-up result would show. Its own ending matches neither branch, which stops the
    // recursion.
    Client.OnRequestDone = [&](TFtpRequest request, int) {
        if (request == rqPwd)
            inner.push_back(Client.Size());
        else if (request == rqDele)
            inner.push_back(Client.SendType());
    };
    EXPECT_TRUE(Client.Pwd());
    EXPECT_FALSE(Client.Dele());
    EXPECT_THAT(inner, ElementsAre(false, true));
}

TEST_F(Wait, ACallReturnsOnlyOnceWhatItsHandlerStartedHasEnded)
{
    LogIn();
    Server.On("SIZE", {.Delay = 100ms, .Reply = "213 7"});
    // Pwd has its result when this handler starts the next request. The delayed reply to SIZE
    // would leave the client busy if Pwd returned at once.
    Client.OnRequestDone = [&](TFtpRequest request, int) {
        if (request == rqPwd)
            Client.BeginSize();
    };
    EXPECT_TRUE(Client.Pwd());
    EXPECT_EQ(Client.State(), ftpStateIdle);
    Client.HostDirName = "/";
    EXPECT_TRUE(Client.Cwd());
}

TEST_F(Wait, AbortBeforeThereIsAConnectionFailsWithoutAnEvent)
{
    Client.HostName = "localhost";
    for (const TFtpState state : {ftpStateResolving, ftpStateAwaitGreeting}) {
        // The abort is queued, so it runs from the event loop after the state change handler has
        // returned.
        Client.OnStateChange = [&] {
            if (Client.State() == state)
                QMetaObject::invokeMethod(
                    &Client, [&] { Client.Abort(); }, Qt::QueuedConnection);
        };
        EXPECT_FALSE(Client.Connect());
        RunEventsFor(50ms);
        EXPECT_EQ(Client.State(), ftpStateIdle);
        EXPECT_FALSE(Client.IsConnected());
    }
    EXPECT_THAT(Endings, IsEmpty());
}

TEST_F(Wait, EndsWithTheApplicationAndSoDoesALaterOne)
{
    Client.Timeout = 0;
    Server.On("PWD", {.Hold = true});
    // exit() only affects a running event loop, so the whole test runs from a timer inside exec().
    QTimer::singleShot(0, [&] {
        LogIn();
        WhenHolding([] { QCoreApplication::exit(); });
        EXPECT_FALSE(Client.Pwd());
        EXPECT_FALSE(Client.IsConnected());
        EXPECT_FALSE(Client.Connect());
        EXPECT_EQ(Client.State(), ftpStateIdle);
    });
    QCoreApplication::exec();
}

/// Does something from inside the first event of a session, then from inside the second, and so on.
class AnyHandler : public ScriptedFixture, public WithParamInterface<std::tuple<bool, bool>>
{
protected:
    // Runs one session per position and calls the intrusion inside the event of that number. With
    // position 3 the countdown goes 2, 1, 0 and fires at the third event; later events, including
    // those the intrusion causes, take it below zero. The sweep ends with the first session that
    // has fewer events than the position.
    void Sweep(const std::function<void()>& intrusion, const std::function<void(bool succeeded)>& check)
    {
        const auto [upload, passive] = GetParam();
        if (passive)
            UsePassiveMode();
        const std::string content = RandomBytes(5000);
        const std::string target = upload ? Server.Root() / "file" : Local / "file";
        PutFile(upload ? Local / "file" : Server.Root() / "file", content);

        int countdown = 0;
        const auto event = [&](auto&&...) {
            if (--countdown == 0)
                intrusion();
        };
        Client.OnDisplay = Client.OnCommand = event;
        Client.OnResponse = Client.OnStateChange = event;
        Client.OnSessionConnected = Client.OnSessionClosed = event;
        Client.OnProgress = event;
        Client.OnReadyToTransmit = event;
        for (int position = 1;; ++position) {
            SCOPED_TRACE(position);
            // Old content keeps the result of an earlier round from passing for this one's.
            PutFile(target, "old");
            Endings.clear();
            countdown = position;
            const bool succeeded =
                Client.RunBlocking(upload ? &TFtpClient::BeginSessionPut : &TFtpClient::BeginSessionGet);
            QCoreApplication::sendPostedEvents();
            EXPECT_TRUE(!succeeded || FileContent(target) == content);
            // A count above zero means that the intrusion did not run. Resetting it to zero also
            // disarms the counter for the events that the clean-up below may cause.
            if (std::exchange(countdown, 0) > 0)
                return;
            check(succeeded);
            Client.AbortSession();
            ASSERT_TRUE(WaitUntil([&] { return Server.ConnectionsOpen() == 0; }));
        }
    }
};

TEST_P(AnyHandler, MayRunTheEventLoop)
{
    Sweep([] { RunEventsFor(10ms); },
          [&](bool succeeded) {
              EXPECT_TRUE(succeeded) << Client.ErrorMessage();
              EXPECT_THAT(Endings, ElementsAre(Pair(_, 0)));
          });
}

TEST_P(AnyHandler, MayAbortAndLogInAgain)
{
    Sweep(
        [&] {
            Client.AbortSession();
            EXPECT_TRUE(Client.Connect());
        },
        [&](bool succeeded) {
            EXPECT_THAT(Endings, Contains(Ending(rqConnect, 0)).Times(1));
            EXPECT_THAT(Endings, Contains(Pair(Ne(rqConnect), _)).Times(Le(1)));
            // If the interrupted session reports an ending, it must agree with what RunBlocking
            // returned: 0 for true, 426 for false.
            EXPECT_THAT(Endings, Each(AnyOf(Pair(rqConnect, 0), Pair(_, succeeded ? 0 : 426))));
            ExpectInStep();
        });
}

INSTANTIATE_TEST_SUITE_P(, AnyHandler, Combine(Bool(), Bool()), [](const auto& info) {
    return std::string(std::get<0>(info.param) ? "Upload" : "Download") +
           (std::get<1>(info.param) ? "Passive" : "Active");
});

} // namespace
