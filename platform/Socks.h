#pragma once

#include "platform/Endpoint.h"

#include <string>
#include <string_view>

enum class SocksLevel { V4, V4A, V5 };

struct SocksSettings {
    std::string Server; ///< Empty for a direct connection.
    std::string Port;   ///< Empty for 1080.
    SocksLevel Level = SocksLevel::V5;
    bool Authenticate = false; ///< Without it, neither the user code nor the password is sent.
    std::string UserCode;
    std::string Password;
};

/// The client's side of a SOCKS CONNECT, as bytes in and bytes out.
class SocksHandshake
{
public:
    SocksHandshake(const SocksSettings& settings, Endpoint target);

    /// What has to be sent to the server next. Each byte is handed out once.
    std::string TakeOutput();

    /// Consumes the server's answer from the front of `input`; what follows the handshake stays there.
    void Feed(std::string_view& input);

    bool Finished() const { return Awaited == Answer::None; }

    /// Once finished: 0 when the tunnel stands, else a WinSock error number.
    int Error() const { return Error_; }

private:
    enum class Answer { Connect4, Method, Login, Connect5, None };

    void RequestConnect4(bool byName);
    void RequestConnect5();
    void RequestLogin();
    std::size_t AnswerSize() const;
    void Judge();
    void Finish(int error);
    unsigned Byte(std::size_t index) const { return static_cast<unsigned char>(Input[index]); }

    Endpoint Target;
    std::string UserCode;
    std::string Password;
    std::string Input;
    std::string Output;
    Answer Awaited = Answer::None;
    int Error_ = 0;
};
