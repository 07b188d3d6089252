/*
 * Carries out the client's side of a SOCKS 4, 4a or 5 handshake without touching a socket. The
 * constructor queues the first request, the caller sends what TakeOutput gives and passes received
 * bytes to Feed, which collects one answer at a time and has Judge queue the next request or
 * finish. Awaited tells which answer is due and so how Input is read. Output has to be fetched
 * again after each Feed, since an answer may have led to a new request.
 */
#include "platform/Socks.h"

#include "platform/SocketError.h"

#include <utility>

namespace {

constexpr char Version4 = 4, Version5 = 5, LoginVersion = 1;
constexpr char ConnectCommand = 1;
constexpr char NoLogin = 0, PasswordLogin = 2;
constexpr char AddressV4 = 1, AddressName = 3, AddressV6 = 4;
constexpr unsigned Granted4 = 90, Rejected4 = 91;
constexpr std::uint32_t NameFollows = 1; // 0.0.0.1 in place of the address
constexpr std::size_t LongestField = 255;

std::string BigEndian(std::uint32_t value, int size)
{
    std::string bytes;
    // Highest byte first: port 1080 in two bytes is 4 and 56, as 4 * 256 + 56 = 1080.
    while (size-- > 0)
        bytes += static_cast<char>(value >> (8 * size));
    return bytes;
}

std::string Counted(const std::string& text)
{
    // The length must fit into one byte, which the constructor ensures for the code and the
    // password by its limit of 255.
    return static_cast<char>(text.size()) + text;
}

int ErrorOfReply5(unsigned reply)
{
    constexpr int errors[] = {0,           WSAECONNABORTED, WSAEACCES, WSAENETUNREACH, WSAEHOSTUNREACH, WSAECONNREFUSED,
                              WSAETIMEDOUT};
    // The reply is the index: 5 gives WSAECONNREFUSED. Replies from 7 up, such as an unsupported
    // command or address type, lie past the array.
    return reply < std::size(errors) ? errors[reply] : WSAEPROTONOSUPPORT;
}

} // namespace

SocksHandshake::SocksHandshake(const SocksSettings& settings, Endpoint target) : Target(target)
{
    if (settings.Authenticate) {
        UserCode = settings.UserCode;
        Password = settings.Password;
    }
    // Version 4 ends the user code with a zero byte, so one inside would cut it short and shift
    // what follows. Such settings finish the handshake before anything is sent.
    if (UserCode.size() > LongestField || Password.size() > LongestField || UserCode.find('\0') != std::string::npos) {
        Finish(WSAEINVAL);
    } else if (settings.Level == SocksLevel::V5) {
        // Sends 5, 1, 0 without a user code and 5, 2, 0, 2 with one: the version, the number of
        // methods, the methods.
        Output = Version5 + Counted(UserCode.empty() ? std::string{NoLogin} : std::string{NoLogin, PasswordLogin});
        Awaited = Answer::Method;
    } else {
        RequestConnect4(settings.Level == SocksLevel::V4A);
    }
}

std::string SocksHandshake::TakeOutput()
{
    return std::exchange(Output, {});
}

void SocksHandshake::Feed(std::string_view& input)
{
    // Bytes are taken singly so that those after the last answer, which already belong to the
    // connection, stay in input for the caller.
    while (!Finished() && !input.empty()) {
        Input += input.front();
        input.remove_prefix(1);
        if (Input.size() == AnswerSize()) {
            Judge();
            Input.clear();
        }
    }
}

void SocksHandshake::RequestConnect4(bool byName)
{
    Output += std::string{Version4, ConnectCommand} + BigEndian(Target.Port, 2) +
              BigEndian(byName ? NameFollows : Target.Address, 4) + UserCode + '\0';
    // In version 4a the name follows the user code's zero byte and ends in one of its own. Here it
    // is the address in dotted form.
    if (byName)
        Output += DottedAddress(Target.Address) + '\0';
    Awaited = Answer::Connect4;
}

void SocksHandshake::RequestConnect5()
{
    Output +=
        std::string{Version5, ConnectCommand, 0, AddressV4} + BigEndian(Target.Address, 4) + BigEndian(Target.Port, 2);
    Awaited = Answer::Connect5;
}

void SocksHandshake::RequestLogin()
{
    Output += LoginVersion + Counted(UserCode) + Counted(Password);
    Awaited = Answer::Login;
}

// As far as the bytes so far tell. A refusal is judged without waiting for its rest.
std::size_t SocksHandshake::AnswerSize() const
{
    constexpr std::size_t status = 2, header = 4, port = 2, wholeAnswer4 = 8;
    if (Awaited == Answer::Connect4)
        return wholeAnswer4;
    if (Awaited != Answer::Connect5 || Input.size() < status || Byte(0) != Version5 || Byte(1) != 0)
        return status;
    // The fifth byte is needed first, as it holds the length when a name follows. A name of 11
    // bytes then makes 4 + 1 + 11 + 2 = 18, an IPv4 address 4 + 4 + 2 = 10.
    if (Input.size() <= header)
        return header + 1;
    switch (Byte(3)) {
    case AddressName:
        return header + 1 + Byte(header) + port;
    case AddressV6:
        return header + sizeof(in6_addr) + port;
    default:
        return header + sizeof(in_addr) + port;
    }
}

void SocksHandshake::Judge()
{
    const unsigned version = Byte(0);
    const unsigned status = Byte(1);
    if (Awaited == Answer::Connect4) {
        // The version 4 reply starts with 0, but servers that repeat the 4 are accepted too.
        if (version != 0 && version != Version4)
            Finish(WSAEPROTONOSUPPORT);
        else
            Finish(status == Granted4 ? 0 : status == Rejected4 ? WSAECONNREFUSED : WSAEACCES);
    } else if (Awaited == Answer::Login) {
        // The version byte of a login answer is not looked at, only its status.
        status == 0 ? RequestConnect5() : Finish(WSAEACCES);
    } else if (version != Version5) {
        Finish(WSAEPROTONOSUPPORT);
    } else if (Awaited == Answer::Connect5) {
        Finish(ErrorOfReply5(status));
    } else if (status == NoLogin) {
        RequestConnect5();
    } else if (status == PasswordLogin && !UserCode.empty()) {
        // A server that picks the password method without having been offered it is refused, like
        // one that accepts no method.
        RequestLogin();
    } else {
        Finish(WSAEACCES);
    }
}

void SocksHandshake::Finish(int error)
{
    Error_ = error;
    Awaited = Answer::None;
}
