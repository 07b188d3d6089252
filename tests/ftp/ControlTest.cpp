/*
 * Drives the client against the scripted server and checks the control connection: login, the
 * order of commands, the pairing of replies with commands, misuse, and closing. A test scripts
 * answers with On, which stays in force, or Once, which serves one command, and then starts a
 * request. It judges the outcome by the recorded Log and Endings and by the commands that the
 * server received. LogIn empties these records, so that what a test compares afterwards is its own
 * doing. ExpectInStep at the end of a test shows that no reply was left over for a later command.
 */
#include "tests/ftp/ClientFixture.h"

namespace {

using Control = ScriptedFixture;

TEST_F(Control, LoginShowsTheWholeGreetingButOnlyFinalRepliesAndNoPassword)
{
    Server.On(FtpServer::Greeting, {.Reply = "220-Hello\r\nplain text\n220 Ready", .Trickle = 1ms});
    // The middle line starts with a space, so its 530 is text and must not end the reply as a
    // failed login.
    Server.On("PASS", {.Reply = "220-Welcome\r\n 530 indented\r\n230 In"});
    std::vector<std::string> responses;
    std::vector<TFtpState> states;
    Client.OnResponse = [&] { responses.push_back(Client.LastReply()); };
    Client.OnStateChange = [&] { states.push_back(Client.State()); };
    Client.OnSessionConnected = [&](int) { Log.push_back("connected"); };
    Client.HostName = "localhost";

    EXPECT_TRUE(Client.Connect());
    EXPECT_THAT(Endings, ElementsAre(Ending(rqConnect, 0)));
    EXPECT_THAT(Log, ElementsAre("< 220-Hello", "< plain text", "< 220 Ready", "connected", "> USER tester",
                                 "< 331 Password, please.", "> PASS **********", "< 230 In"));
    // The handler hears of hidden lines too: three of the greeting, one for USER and three for
    // PASS.
    EXPECT_THAT(responses, SizeIs(7));
    EXPECT_THAT(states, ElementsAre(ftpStateResolving, ftpStateAwaitGreeting, ftpStateConnected, ftpStateStepIdle,
                                    ftpStateAwaitReply, ftpStateStepIdle, ftpStateAwaitReply, ftpStateIdle));
    // The real password goes out, although the log shows asterisks.
    EXPECT_THAT(Server.Commands(), ElementsAre("USER tester", "PASS secret"));
}

TEST_F(Control, PreliminaryGreetingIsFollowedByTheOneThatCounts)
{
    int connected = 0;
    Client.OnSessionConnected = [&](int) { ++connected; };
    for (const auto& [final, error] : {std::pair("220 Ready", 0), {"421 Not today", 421}}) {
        Server.Once(FtpServer::Greeting,
                    {.Reply = "120 Service ready in 1 minute\r\n" + std::string(final), .Trickle = 1ms});
        Log.clear();
        EXPECT_EQ(Run(&TFtpClient::BeginConnect), error) << final;
        EXPECT_THAT(Log, AllOf(Contains("< 120 Service ready in 1 minute"), Contains("< " + std::string(final))));
        EXPECT_EQ(Client.IsConnected(), error == 0);
        // After the 421 the client is no longer connected, so Quit fails and sends nothing. That
        // is why a single QUIT is expected below.
        EXPECT_EQ(Client.Quit(), error == 0);
    }
    // The 120 does not count as a connection, and neither does the greeting that ends in 421.
    EXPECT_EQ(connected, 1);
    EXPECT_THAT(Server.Commands(), ElementsAre("USER tester", "PASS secret", "QUIT"));
}

// A 230 completes the login at USER and a 530 fails it there. In both cases the connection stays
// open, which the successful Quit shows.
TEST_F(Control, LoginEndsAtTheUserUnlessAPasswordIsAskedFor)
{
    for (const auto& [reply, error] : {std::pair("230 No password needed", 0), {"530 Not you", 530}}) {
        Server.Once("USER", {.Reply = reply});
        EXPECT_EQ(Run(&TFtpClient::BeginConnect), error);
        EXPECT_TRUE(Client.Quit());
    }
    EXPECT_THAT(Server.Commands("PASS"), IsEmpty());
}

TEST_F(Control, ProxyGetsTheHostWithTheUser)
{
    Client.SetConnectionType(ftpProxy);
    Client.ProxyServer = "127.0.0.1";
    Client.HostName = "far.example";
    Client.HostFileName = "";
    EXPECT_EQ(Run(&TFtpClient::BeginSessionDir), 0);
    // The client connects to the proxy and names the real host after the user. Choosing the proxy
    // type also makes data connections passive, hence PASV where the direct type would send PORT.
    EXPECT_THAT(Server.Commands(), IsSupersetOf({"USER tester@far.example", "PASV"}));
}

// Breaks the opening at one stage after another: the connection, the greeting, the port number,
// the name lookup and the empty name. No failure may leave a state behind that spoils the next
// attempt, so the last Run has to log in.
TEST_F(Control, FailuresToOpenLeaveTheClientReady)
{
    Server.RefuseConnections();
    EXPECT_EQ(Run(&TFtpClient::BeginConnect), 10061);
    EXPECT_EQ(Client.LastReply(), "500 Connection refused (Winsock error #10061)");
    Server.AcceptConnections();

    Server.Once(FtpServer::Greeting, {.Reply = "421 Too many"});
    EXPECT_EQ(Run(&TFtpClient::BeginConnect), 421);
    EXPECT_FALSE(Client.IsConnected());

    // Above 65535, so it is no port, and the request ends with 500.
    Client.Port = "70000";
    EXPECT_EQ(Run(&TFtpClient::BeginConnect), 500);
    Client.Port = Server.Port();

    Client.HostName = std::string(300, 'x'); // too long to be put to a name server
    EXPECT_EQ(Run(&TFtpClient::BeginConnect), 11001);
    Client.HostName = "";
    // An empty name throws out of BeginConnect itself, while the failures above end a request with
    // an error.
    EXPECT_THROW(Client.BeginConnect(), ESocketException);
    Client.HostName = "127.0.0.1";
    EXPECT_EQ(Run(&TFtpClient::BeginConnect), 0);
}

TEST_F(Control, EveryRequestSendsItsCommandsAndReportsItsCode)
{
    struct Case {
        TFtpClient::StartOperation Start;
        int Code;
        std::string Verbs;
    };
    using C = TFtpClient;
    // The verbs stand between the login and the closing QUIT. A raw command is the content of
    // LocalFileName, so for BeginSessionQuote the path itself is expected as the verb.
    const Case sessions[] = {
        {&C::BeginSessionGet, 6, "CWD TYPE PORT RETR"},
        {&C::BeginSessionPut, 35, "CWD TYPE PORT STOR"},
        {&C::BeginSessionAppend, 35, "CWD TYPE PORT APPE"},
        {&C::BeginSessionDir, 11, "CWD PORT LIST"},
        {&C::BeginSessionLs, 12, "CWD PORT NLST"},
        {&C::BeginSessionSyst, 13, "SYST"},
        {&C::BeginSessionSize, 16, "CWD SIZE"},
        {&C::BeginSessionMkd, 29, "CWD MKD"},
        {&C::BeginSessionRmd, 30, "CWD RMD"},
        {&C::BeginSessionDele, 28, "CWD DELE"},
        {&C::BeginSessionQuote, 34, "CWD " + Client.LocalFileName},
        {&C::BeginSessionRename, 23, "CWD RNFR RNTO"},
        {&C::BeginSessionRestGet, 39, "CWD TYPE PORT REST RETR"},
        {&C::BeginSessionRestPut, 41, "CWD TYPE PORT REST STOR"},
    };
    // These run in this order on one connection, and the order matters: Open, User and Pass log
    // in, a Port precedes Retr and Appe, Rnfr precedes Rnto, and Quit comes last. Ls sends its own
    // PORT.
    const Case singles[] = {
        {&C::BeginOpen, 1, ""},           {&C::BeginUser, 2, "USER"},  {&C::BeginPass, 3, "PASS"},
        {&C::BeginCwd, 4, "CWD"},         {&C::BeginCdup, 33, "CDUP"}, {&C::BeginPwd, 31, "PWD"},
        {&C::BeginTypeAscii, 36, "TYPE"}, {&C::BeginSyst, 14, "SYST"}, {&C::BeginSize, 16, "SIZE"},
        {&C::BeginPort, 9, "PORT"},       {&C::BeginRest, 37, "REST"}, {&C::BeginRetr, 10, "RETR"},
        {&C::BeginPort, 9, "PORT"},       {&C::BeginAppe, 18, "APPE"}, {&C::BeginLs, 8, "PORT NLST"},
        {&C::BeginMkd, 21, "MKD"},        {&C::BeginRmd, 22, "RMD"},   {&C::BeginDele, 24, "DELE"},
        {&C::BeginRnfr, 27, "RNFR"},      {&C::BeginRnto, 26, "RNTO"}, {&C::BeginQuit, 15, "QUIT"},
    };
    Client.HostDirName = "/";
    Server.On("MKD", {.Reply = "257 \"/file\""});
    // The prefix "/" answers the raw command, which is a path. The canned replies let commands
    // succeed whatever files exist.
    for (const char* prefix : {"RMD", "DELE", "RNTO", "/"})
        Server.On(prefix, {.Reply = "250 Done"});
    // Runs one request and returns the first words of the commands it sent, so "TYPE I" would give
    // "TYPE". Both files are written anew each time, since the request before may have changed
    // them. The local "con" is a beginning of the remote "content", which gives a resumed download
    // something to continue.
    const auto verbsOf = [&](const Case& request) {
        PutFile(Server.Root() / "file", "content");
        PutFile(Local / "file", "con");
        Server.ClearCommands();
        // A resumed upload takes its offset from here, while a resumed download finds its own in
        // the size of the local file.
        Client.RestartOffset = request.Start == &C::BeginSessionRestPut ? 1 : 0;
        EXPECT_EQ(Run(request.Start), 0) << request.Verbs;
        EXPECT_THAT(Endings, ElementsAre(Pair(request.Code, 0))) << request.Verbs;
        std::string verbs;
        for (const std::string& command : Server.Commands())
            verbs += (verbs.empty() ? "" : " ") + command.substr(0, command.find(' '));
        return verbs;
    };
    for (const Case& session : sessions) {
        EXPECT_EQ(verbsOf(session), "USER PASS " + session.Verbs + " QUIT");
        // LastReply keeps the answer to the session's real work; the 221 to the closing QUIT must
        // not replace it.
        EXPECT_THAT(Client.LastReply(), Not(StartsWith("221")));
        EXPECT_FALSE(Client.IsConnected());
    }
    for (const Case& single : singles)
        EXPECT_EQ(verbsOf(single), single.Verbs);
}

TEST_F(Control, FailedStepDropsTheRestAndItsMessageGoesWithTheNextRequest)
{
    LogIn();
    EXPECT_TRUE(Client.Pwd());
    // With PORT refused, the RETR of the same request must never be sent.
    Server.Once("PORT", {.Reply = "500 No"});
    EXPECT_EQ(Run(&TFtpClient::BeginGet), 500);
    Server.Once("PWD", {.Reply = "550 \"/wrong\""});
    EXPECT_EQ(Run(&TFtpClient::BeginPwd), 550);
    EXPECT_EQ(Client.ErrorMessage(), "550 \"/wrong\"");
    // The failed PWD also carried a quoted name, but the name from the successful one stays.
    EXPECT_EQ(Client.ReplyDirName(), "/");
    ExpectInStep();
    // There is no such file on the server. ReplySize must fall back to 0 and not keep the 4711
    // that ExpectInStep has just received.
    EXPECT_FALSE(Client.Size());
    EXPECT_EQ(Client.ReplySize(), 0);
    EXPECT_THAT(Server.Commands("RETR"), IsEmpty());
}

TEST_F(Control, MisuseStartsNothing)
{
    // Returns the text of the exception that a start throws, or "none" when it begins a request.
    const auto complaintOf = [&](TFtpClient::StartOperation start) -> std::string {
        try {
            (Client.*start)();
        } catch (const FtpException& misuse) {
            return misuse.what();
        }
        return "none";
    };
    EXPECT_EQ(complaintOf(&TFtpClient::BeginGet), "FTP component not connected");
    EXPECT_EQ(complaintOf(&TFtpClient::BeginNlst), "NLST: not connected");
    EXPECT_EQ(complaintOf(&TFtpClient::BeginAppe), "STOR/APPE: not connected");
    EXPECT_FALSE(Client.Quit());
    LogIn();
    EXPECT_EQ(complaintOf(&TFtpClient::BeginConnect), "FTP component already connected");
    EXPECT_EQ(complaintOf(&TFtpClient::BeginCwd), "HostDirName emtpy");
    EXPECT_THROW(Client.SetConnectionType(ftpProxy), FtpException);

    // No event loop runs after this, so the request stays pending and the client counts as busy
    // until WaitForRequest.
    Client.BeginPwd();
    EXPECT_EQ(complaintOf(&TFtpClient::BeginQuit), "FTP component not ready");
    // With a handler set, the blocking call reports the complaint to it and returns false.
    Client.OnFtpError = [&](const std::string& complaint) { Log.push_back(complaint); };
    EXPECT_FALSE(Client.Dir());
    EXPECT_EQ(Log.back(), "FTP component not ready");
    EXPECT_TRUE(Client.WaitForRequest());
    // One ending and one command, both of the PWD: the refused calls left no trace.
    EXPECT_THAT(Endings, ElementsAre(Ending(rqPwd, 0)));
    EXPECT_THAT(Server.Commands(), ElementsAre("PWD"));
}

// A CR or LF inside a name would end the command line early and make the server read "DELE b" as a
// command of its own. NUL is refused likewise.
TEST_F(Control, NameCannotSmuggleACommandIn)
{
    LogIn();
    for (const char evil : {'\r', '\n', '\0'}) {
        Client.HostFileName = std::string("a") + evil + "DELE b";
        EXPECT_THROW(Client.BeginMkd(), FtpException);
        EXPECT_FALSE(Client.Put());
        // Moves the bad name to the place of Rename's new name and makes the old name good again.
        // The check must come before the first step, since not even the harmless RNFR may go out.
        Client.LocalFileName = std::exchange(Client.HostFileName, "file");
        EXPECT_FALSE(Client.Rename());
    }
    ExpectInStep();
    EXPECT_THAT(Server.Commands(), ElementsAre("SIZE file"));
}

TEST_F(Control, CommandHandlerChangesWhatIsSentAndWhatHandlersThrowIsReported)
{
    LogIn();
    Client.OnCommand = [](std::string& command) { command = "NOOP"; };
    Client.OnResponse = [] { throw std::runtime_error("thrown"); };
    // This handler throws as well. The request must still end once and with success, and the reply
    // is still logged after both exceptions.
    Client.OnBgException = [&](const std::exception& exception, bool&) {
        Log.push_back(exception.what());
        throw std::runtime_error("again");
    };
    EXPECT_EQ(Run(&TFtpClient::BeginQuote), 0);
    EXPECT_THAT(Log, ElementsAre("> NOOP", "thrown", "< 200 Nothing done."));
}

TEST_F(Control, SurplusAndLateRepliesAnswerNoLaterCommand)
{
    LogIn();
    // Both lines arrive for one command. The second is shown in the log but must not answer what
    // is sent next.
    Server.Once("PWD", {.Reply = "257 \"/\"\r\n500 Unasked"});
    EXPECT_TRUE(Client.Pwd());
    EXPECT_EQ(Log.back(), "< 500 Unasked");

    // A lone 120 ends the PWD with error 120. Its real answer, 257, arrives only with the SYST,
    // which has to pass over it and take the 215.
    Server.Once("PWD", {.Reply = "120 In a moment"});
    Server.Once("SYST", {.Reply = "257 \"/\"\r\n215 UNIX"});
    EXPECT_EQ(Run(&TFtpClient::BeginPwd), 120);
    EXPECT_EQ(Run(&TFtpClient::BeginSyst), 0);
}

TEST_F(Control, OverlongLineClosesTheConnection)
{
    LogIn();
    // The limit applies to a line and not to the reply: 4004 and 4093 characters pass one after
    // the other. The single line of 4095 below is too long and costs the connection.
    Server.Once("PWD", {.Reply = "257-" + std::string(4000, 'x') + "\r\n257 " + std::string(4089, 'x')});
    EXPECT_EQ(Run(&TFtpClient::BeginPwd), 0);
    Server.Once("PWD", {.Reply = "257 " + std::string(4091, 'x')});
    EXPECT_EQ(Run(&TFtpClient::BeginPwd), 426);
    EXPECT_FALSE(Client.IsConnected());
}

TEST_F(Control, QuitClosesWhateverTheAnswer)
{
    int closes = 0;
    Client.OnSessionClosed = [&](int) {
        ++closes;
        // Aborting from inside the close handler must not report the same close again, so three
        // rounds give exactly three closes.
        Client.AbortSession();
    };
    // A close without an answer is a success for QUIT. A 500 is reported as the error, yet the
    // connection is closed all the same.
    for (const auto& [action, error] :
         {std::pair(FtpAction{}, 0), {{.CloseBefore = true}, 0}, {{.Reply = "500 No"}, 500}}) {
        LogIn();
        Server.Once("QUIT", action);
        EXPECT_EQ(Run(&TFtpClient::BeginQuit), error);
        EXPECT_FALSE(Client.IsConnected());
    }
    EXPECT_EQ(closes, 3);
}

TEST_F(Control, CloseWhileIdleEndsNoRequestAndAllowsANewLogin)
{
    LogIn();
    bool closed = false;
    Client.OnSessionClosed = [&](int) { closed = true; };
    Server.RefuseConnections(100ms);
    Server.DropConnections();
    ASSERT_TRUE(WaitUntil([&] { return closed; }));
    // Delivers notices that are still queued; an ending posted by the close would otherwise escape
    // the next check.
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(Endings, IsEmpty());
    EXPECT_EQ(Client.State(), ftpStateStepIdle);
    // The server refuses connections for a while, so Connect is repeated until one attempt gets
    // through.
    EXPECT_TRUE(WaitUntil([&] { return Client.Connect(); }));
}

TEST_F(Control, RequestDoneNamesTheRequestThatEnded)
{
    LogIn();
    // Its notice is still on the way when Dele starts, and it must carry rqRest and not the
    // request that is current by then.
    Client.BeginRest(); // ends at once: there is no local file
    EXPECT_FALSE(Client.Dele());
    EXPECT_THAT(Endings, ElementsAre(Ending(rqRest, 0), Ending(rqDele, 550)));
}

} // namespace
