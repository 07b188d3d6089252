/*
 * Runs the client against real FTP and SOCKS servers, to see that it works with more than the
 * scripted one. LogIn points the client at a server and sets the transfer type, after which
 * ExpectRoundTrip moves a file up and back and compares the bytes on both disks. UseSocks has to
 * come before LogIn, because it decides how the control connection is made. The tests cover a
 * whole session, files larger than 4 GiB, and the ways through a SOCKS server.
 */
#include "tests/ftp/ClientFixture.h"
#include "tests/support/Loopback.h"
#include "tests/support/RealServers.h"

#include <filesystem>
#include <fstream>

namespace {

class RealServer : public ClientFixture
{
protected:
    void LogIn(const RealFtpServer& server)
    {
        Client.Port = server.Port();
        Client.UserName = server.User();
        ASSERT_TRUE(Client.Connect()) << Client.ErrorMessage();
        // Get and Put send no TYPE themselves, so it is settled here once for the connection.
        ASSERT_TRUE(Client.SendType());
    }

    void ExpectRoundTrip(const RealFtpServer& server)
    {
        PutFile(Local / "file", Content);
        ASSERT_EQ(Run(&TFtpClient::BeginPut), 0) << Client.ErrorMessage();
        EXPECT_TRUE(FileContent(server.Root() / "file") == Content);
        // The old local file is longer than the download. If it were not cut, its tail would
        // remain behind the new content.
        PutFile(Local / "file", Content + "older and longer");
        ASSERT_EQ(Run(&TFtpClient::BeginGet), 0) << Client.ErrorMessage();
        EXPECT_TRUE(FileContent(Local / "file") == Content);
    }

    void UseSocks(TFtpConnectionType type, const RealSocksServer& socks)
    {
        Client.SetConnectionType(type);
        Client.SetSocksServer("localhost");
        Client.SetSocksPort(socks.Port());
    }

    // An odd size, so it is no multiple of the client's even block sizes and the last block is a
    // partial one.
    const std::string Content = RandomBytes(3'000'001);
};

// The parameter holds the kind of server and whether data connections are passive.
class EveryServer : public RealServer, public WithParamInterface<std::tuple<FtpServerKind, bool>>
{
};

TEST_P(EveryServer, ServesAWholeSession)
{
    const auto [kind, passive] = GetParam();
    const RealFtpServer server(kind);
    if (passive)
        UsePassiveMode();
    // A failed ASSERT returns from its helper alone, so without this wrapper the test would go on
    // without a login.
    ASSERT_NO_FATAL_FAILURE(LogIn(server));
    EXPECT_TRUE(Client.Pwd());
    EXPECT_EQ(Client.ReplyDirName(), server.Home());
    ExpectRoundTrip(server);

    constexpr int stump = 1'000'003;
    // Cuts the target to 1,000,003 bytes and completes it in three ways, each of which must move
    // just the missing 1,999,998. The target is whole again afterwards and serves as a source for
    // the next round. RestGet gets offset 0 because it takes the size of the local stump by
    // itself.
    for (const auto resume : {&TFtpClient::BeginAppend, &TFtpClient::BeginRestPut, &TFtpClient::BeginRestGet}) {
        const std::string target = resume == &TFtpClient::BeginRestGet ? Local / "file" : server.Root() / "file";
        std::filesystem::resize_file(target, stump);
        Client.RestartOffset = resume == &TFtpClient::BeginRestGet ? 0 : stump;
        EXPECT_EQ(Run(resume), 0) << Client.ErrorMessage();
        EXPECT_EQ(Client.TransferredBytes(), std::ssize(Content) - stump);
        EXPECT_TRUE(FileContent(target) == Content);
    }

    // Mkd and Rmd read HostFileName, whereas Cwd reads HostDirName, so both are set.
    Client.HostFileName = Client.HostDirName = "a folder";
    EXPECT_TRUE(Client.Mkd());
    Client.HostFileName = "file";
    // Rename takes the new name from LocalFileName, which here moves the file into the folder as
    // well.
    Client.LocalFileName = "a folder/new name";
    EXPECT_TRUE(Client.Rename());
    Client.LocalFileName = Local / "missing";
    // The name "file" was renamed away just before, so the server refuses it.
    EXPECT_EQ(Run(&TFtpClient::BeginGet), 550);
    EXPECT_TRUE(Client.Cwd());
    Client.HostFileName = "";
    Client.LocalFileName = Local / "listing";
    EXPECT_TRUE(Client.Dir());
    EXPECT_THAT(FileContent(Local / "listing"), ContainsRegex("3000001 .* new name\r\n"));

    Client.HostFileName = "new name";
    EXPECT_TRUE(Client.Size());
    EXPECT_EQ(Client.ReplySize(), std::ssize(Content));
    EXPECT_TRUE(Client.Dele());
    EXPECT_TRUE(Client.Cdup()) << Client.LastReply();
    Client.HostFileName = "a folder";
    EXPECT_TRUE(Client.Rmd());
    // The steps above have removed what they created, and a command that only claimed success
    // would show here.
    EXPECT_TRUE(std::filesystem::is_empty(server.Root().Path()));
    EXPECT_EQ(Run(&TFtpClient::BeginQuit), 0);
    EXPECT_FALSE(Client.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(, EveryServer, Combine(ValuesIn(AllFtpServerKinds), Bool()), [](const auto& info) {
    return NameOf(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Passive" : "Active");
});

TEST_F(RealServer, ResumesBeyondFourGibibytes)
{
    // 4294979641. Cut to 32 bits it would be 12345, and the transfer would resume in the wrong
    // place.
    constexpr std::int64_t offset = (std::int64_t{1} << 32) + 12345;
    const RealFtpServer server(FtpServerKind::Vsftpd);
    // Extending an empty file leaves a hole, so the size costs hardly any disk space or time.
    const auto makeSparse = [&](const std::string& path) {
        PutFile(path, "");
        std::filesystem::resize_file(path, offset);
    };
    const auto tailOf = [&](const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file.seekg(offset)), {});
    };
    std::int64_t progress = 0;
    Client.OnProgress = [&](std::int64_t count, bool&) { progress = count; };
    makeSparse(server.Root() / "file");
    makeSparse(Local / "file");
    std::ofstream(Local / "file", std::ios::app) << "the end";
    LogIn(server);

    EXPECT_TRUE(Client.Size());
    // The size that the server reported becomes the offset, so seven bytes are left to send.
    Client.RestartOffset = Client.ReplySize();
    EXPECT_EQ(Run(&TFtpClient::BeginRestPut), 0);
    EXPECT_EQ(tailOf(server.Root() / "file"), "the end");

    // Sets the local file back to the offset, and RestGet then fetches the seven bytes that the
    // upload added.
    makeSparse(Local / "file");
    EXPECT_TRUE(Client.RestGet());
    EXPECT_EQ(tailOf(Local / "file"), "the end");
    // Progress counts from the start of the file, including the part skipped by the restart.
    EXPECT_EQ(progress, offset + 7);
}

TEST_F(RealServer, WorksThroughSocks4And5)
{
    const RealFtpServer server(FtpServerKind::Vsftpd);
    const RealSocksServer dante(SocksServerKind::Dante);
    // Holds a port on which nothing listens for the whole test, so that the target behind the
    // proxy refuses the connection.
    const TDescriptor nobodyListens = ReservePort();
    for (const TFtpConnectionType type : {ftpSocks4, ftpSocks5}) {
        UseSocks(type, dante);
        Client.Port = std::to_string(PortOf(nobodyListens));
        // The refusal happens between the SOCKS server and its target, and must reach the caller
        // as the same error in both protocol versions.
        EXPECT_EQ(Run(&TFtpClient::BeginConnect), WSAECONNREFUSED);
        ASSERT_NO_FATAL_FAILURE(LogIn(server));
        ExpectRoundTrip(server);
        EXPECT_TRUE(Client.Quit());
    }
}

TEST_F(RealServer, LogsInToSocks5)
{
    const RealFtpServer server(FtpServerKind::Pyftpdlib);
    const RealSocksServer microsocks(SocksServerKind::Microsocks);
    UseSocks(ftpSocks5, microsocks);
    Client.Port = server.Port();
    Client.SetSocksUserCode(microsocks.User());
    Client.SetSocksPassword("wrong");
    // After the rejected password the same client must be able to log in with the right one.
    EXPECT_EQ(Run(&TFtpClient::BeginConnect), WSAEACCES);
    Client.SetSocksPassword(microsocks.Password());
    ASSERT_NO_FATAL_FAILURE(LogIn(server));
    ExpectRoundTrip(server);
}

TEST_F(RealServer, DirectTypeUsesASocksServerButCannotListenThroughIt)
{
    const RealFtpServer server(FtpServerKind::Vsftpd);
    const RealSocksServer dante(SocksServerKind::Dante);
    UseSocks(ftpDirect, dante);
    ASSERT_NO_FATAL_FAILURE(LogIn(server));
    // In active mode the client would have to listen for the server's connection, which it cannot
    // do through the proxy. Commands still work, so just the transfer fails.
    EXPECT_FALSE(Client.Dir());
    EXPECT_EQ(Client.ErrorMessage(), "Listening is not supported thru socks server");
    EXPECT_TRUE(Client.Quit());
    EXPECT_EQ(Run(&TFtpClient::BeginSessionDir), 500);
    // A session that failed at this step leaves its connection open.
    EXPECT_TRUE(Client.Pwd());
}

} // namespace
