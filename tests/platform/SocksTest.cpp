/*
 * Checks the SOCKS client twice: first the handshake alone, fed with prepared answers and compared
 * byte by byte, then a whole socket that talks to a listener on the loopback address. In both,
 * bytes that follow the proxy's answer belong to the connection and must come through untouched.
 */
#include "platform/Socks.h"

#include "platform/WSocket.h"
#include "tests/support/Loopback.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

constexpr Endpoint Target{0x7F000009, 21};

SocksSettings WithLogin(SocksLevel level)
{
    return {"127.0.0.1", "", level, true, "me", "pw"};
}

TEST(Socks, HandshakeSendsTheRightBytesAndConsumesOnlyItsAnswers)
{
    const std::string connect5 = "\5\1\0\1\x7F\0\0\x09\0\x15"s;
    const std::string granted5 = "\5\0\0\1aaaapp"s;
    // An answer's length depends on its address type: after type 3 come a length byte, the name
    // and two port bytes, after type 4 sixteen address bytes and the port, hence 18. A refusal
    // such as "\5\4" is decided by its second byte, so nothing after it is consumed. The password
    // of 256 bytes does not fit its one length byte and fails before anything is sent.
    const struct {
        SocksSettings Settings;
        std::string Answers;
        std::string Sent;
        int Error;
    } cases[] = {
        {WithLogin(SocksLevel::V4), "\0\x5Appaaaa"s, "\4\1\0\x15\x7F\0\0\x09me\0"s, 0},
        {WithLogin(SocksLevel::V4), "HTTP/1.1", "\4\1\0\x15\x7F\0\0\x09me\0"s, WSAEPROTONOSUPPORT},
        {WithLogin(SocksLevel::V5), "\5\2\1\0"s + granted5, "\5\2\0\2\1\2me\2pw"s + connect5, 0},
        {WithLogin(SocksLevel::V5), "\5\0\5\0\0\3\4namepp"s, "\5\2\0\2"s + connect5, 0},
        {WithLogin(SocksLevel::V5), "\5\0\5\0\0\4"s + std::string(18, 'x'), "\5\2\0\2"s + connect5, 0},
        {WithLogin(SocksLevel::V5), "\5\0\5\4"s, "\5\2\0\2"s + connect5, WSAEHOSTUNREACH},
        {{"s", "", SocksLevel::V5, false, "me", "pw"}, "\5\2", "\5\1\0"s, WSAEACCES},
        {{"s", "", SocksLevel::V5, true, "me", std::string(256, 'x')}, "", "", WSAEINVAL},
    };
    for (const auto& test : cases) {
        SocksHandshake handshake(test.Settings, Target);
        // "220" plays the start of the server's greeting, which the handshake has to leave in the
        // view even when it fails.
        const std::string input = test.Answers + "220";
        std::string_view rest = input;
        handshake.Feed(rest);
        EXPECT_TRUE(handshake.Finished());
        EXPECT_EQ(handshake.Error(), test.Error);
        EXPECT_EQ(handshake.TakeOutput(), test.Sent);
        EXPECT_EQ(rest, "220");
    }
}

TEST(Socks, SocketSpeaks4AAndDeliversWhatCameWithTheAnswer)
{
    const TDescriptor listener = ListenOnLoopback();
    TWSocket socket;
    socket.Socks = WithLogin(SocksLevel::V4A);
    socket.Socks.Port = std::to_string(PortOf(listener));
    socket.Addr = DottedAddress(Target.Address);
    socket.Port = "ftp";
    std::string events;
    char block[64];
    socket.OnSessionConnected = [&](int error) { events += "connected " + std::to_string(error) + ", "; };
    socket.OnDataAvailable = [&](int) { events.append(block, socket.Receive(block)); };
    socket.Connect();

    const TDescriptor server(accept(listener.Get(), nullptr, nullptr));
    ssize_t count = 0;
    ASSERT_TRUE(WaitUntil([&] { return (count = recv(server.Get(), block, sizeof block, MSG_DONTWAIT)) > 0; }));
    EXPECT_EQ(std::string(block, count), "\4\1\0\x15\0\0\0\1me\0"s + "127.0.0.9" + '\0');
    // The proxy has accepted the connection but not answered yet, so the socket must not report
    // itself connected.
    EXPECT_EQ(events, "");

    // Answer and greeting go out in one send; the socket has to report the connection first and
    // then deliver the rest as data.
    const std::string answer = "\0\x5Appaaaa220 Hello"s;
    send(server.Get(), answer.data(), answer.size(), 0);
    EXPECT_TRUE(WaitUntil([&] { return events == "connected 0, 220 Hello"; })) << events;
}

} // namespace
